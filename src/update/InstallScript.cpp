/*
 * Builds the shell script that installs an unpacked update once the program has quit.
 * BuildInstallScript writes the plan's values as shell variables and appends a fixed body that
 * reads them, so the variable names here and in the body must match. In the body each failed copy
 * only sets a mark and the later steps still run; the version is recorded only without that mark,
 * but the program is started either way. Only when the program does not end in time does the
 * script leave without starting it.
 */
#include "InstallScript.h"

#include "FileContents.h"
#include "UpdateNetwork.h"

#include <wx/crt.h>

namespace {

std::string Utf8(const wxString& text)
{
    // The buffer is kept in a variable because its bytes are read in the next statement.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// The steps; they read only the variables set above them.
const char* const kScriptBody = R"SCRIPT(
log() { printf '%s\n' "$*"; }

# The program writes its settings as it quits: nothing is touched before it
# has ended. If it does not end, nothing is installed.
waited=0
while kill -0 "$app_pid" 2>/dev/null; do
    if [ "$waited" -ge "$wait_seconds" ]; then
        log "The program did not end; nothing was installed."
        exit 1
    fi
    sleep 1
    waited=$((waited + 1))
done

# Copies under a temporary name and renames, so the installed file is never
# seen half written.
install_file() {
    [ -f "$1" ] || return 0
    rm -f "$2.update-new" &&
        cp "$1" "$2.update-new" &&
        chmod "$3" "$2.update-new" &&
        mv -f "$2.update-new" "$2"
}

# Replaces a whole folder, only when the package brings one. The old folder
# is moved aside first and put back if the new one cannot be moved in, so the
# installation never ends without the folder.
replace_folder() {
    [ -d "$1" ] || return 0
    rm -rf "$2.update-new" "$2.update-old" &&
        cp -R "$1" "$2.update-new" || {
        rm -rf "$2.update-new"
        log "The new $2 could not be copied; the old folder is kept."
        return 1
    }
    had_old=0
    if [ -e "$2" ]; then
        if ! mv "$2" "$2.update-old"; then
            rm -rf "$2.update-new"
            log "$2 could not be moved aside; the old folder is kept."
            return 1
        fi
        had_old=1
    fi
    if mv "$2.update-new" "$2"; then
        rm -rf "$2.update-old"
        return 0
    fi
    rm -rf "$2.update-new"
    if [ "$had_old" -eq 1 ]; then
        if mv "$2.update-old" "$2"; then
            log "Moving the new $2 into place failed; the old folder was restored."
        else
            log "Moving the new $2 into place failed, and the old folder could not be restored: it is $2.update-old."
        fi
    else
        log "Moving the new $2 into place failed."
    fi
    return 1
}

# Sets Version in the AppSettings section and keeps every other line.
record_version() {
    [ -f "$settings" ] || : >"$settings" || return 1
    UPDATE_VERSION_LINE="Version=$version_text" awk '
        function add() { if (!done) { print ENVIRON["UPDATE_VERSION_LINE"]; done = 1 } }
        /^[ \t]*\[/ {
            if (in_app) add()
            in_app = (tolower($0) ~ /^[ \t]*\[appsettings\][ \t]*$/)
            print
            next
        }
        in_app && tolower($0) ~ /^[ \t]*version[ \t]*=/ { add(); next }
        { print }
        END {
            if (!done && !in_app) print "[AppSettings]"
            add()
        }
    ' "$settings" >"$settings.update-new" &&
        mv -f "$settings.update-new" "$settings"
}

failed=0
install_file "$staging/$program" "$app_dir$program" 0755 || failed=1
# The update network component goes with the program it was built with.
install_file "$staging/$component" "$app_dir$component" 0644 || failed=1
mkdir -p "${app_dir}app/config" || failed=1
install_file "$staging/app/config/default.pcf" "${app_dir}app/config/default.pcf" 0644 || failed=1
install_file "$staging/app/language.mo" "${app_dir}app/language.mo" 0644 || failed=1
replace_folder "$staging/app/device" "${app_dir}app/device" || failed=1
replace_folder "$staging/app/resource" "${app_dir}app/resource" || failed=1

# An update that did not install whole is offered again.
if [ "$failed" -eq 0 ]; then
    record_version || log "The installed version could not be recorded."
    log "The update was installed."
else
    log "The update was not installed completely."
fi

cd "$app_dir" || exit 1
"$app_dir$program" </dev/null >/dev/null 2>&1 &
exit 0
)SCRIPT";

} // namespace

// Within single quotes the shell gives no character a meaning except the closing quote. A quote in
// the text therefore closes the word, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. Empty text gives '', which is still one word.
std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char character : text) {
        if (character == '\'')
            quoted += "'\\''";
        else
            quoted += character;
    }
    return quoted + "'";
}

// The text 1.2 stays as it is, while a value with a leading blank is wrapped in quotes so that the
// blank survives reading.
wxString SettingsValueText(const wxString& value)
{
    // The first character is looked at next, so there has to be one.
    if (value.empty())
        return value;
    // Only the first character decides; a blank or quote further on needs no surrounding quotes.
    const bool quote = wxIsspace(value[0]) || value[0] == '"';
    wxString text = quote ? "\"" : "";
    for (const wxUniChar character : value) {
        switch (character.GetValue()) {
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\\':
            text += "\\\\";
            break;
        case '"':
            // A quote needs its backslash only inside a quoted value: a"b is kept, while "a"
            // becomes "\"a\"".
            text += quote ? "\\\"" : "\"";
            break;
        default:
            text += character;
        }
    }
    return quote ? text + "\"" : text;
}

std::string BuildInstallScript(const InstallScriptPlan& plan)
{
    std::string script = "#!/bin/sh\n"
                         "# Installs the update unpacked in the staging folder and starts the\n"
                         "# program again. Written by the program just before it quit.\n";
    // The body joins app_dir and the file names without a separator, so the folder's final "/" is
    // required.
    script += "app_dir=" + ShellQuote(Utf8(plan.appDir)) + "\n";
    script += "staging=" + ShellQuote(Utf8(plan.stagingDir)) + "\n";
    script += "program=" + ShellQuote(Utf8(plan.programName)) + "\n";
    // The body skips a file that the staging folder does not hold, so a package without this
    // component leaves the installed one in place.
    script += "component=" + ShellQuote(kUpdateNetworkLibrary) + "\n";
    // Not passed through ShellQuote, because the shell has to expand app_dir here; the line must
    // follow the one that sets it.
    script += "settings=\"${app_dir}app/app.prog\"\n";
    // Two layers, in this order: first the settings file's escapes, then the shell's quotes, which
    // the shell removes again. The body hands the line to awk through the environment, because awk
    // would interpret backslashes in a -v assignment.
    script += "version_text=" + ShellQuote(Utf8(SettingsValueText(plan.version))) + "\n";
    // Must be a real process id. With the plan's default of 0, kill -0 asks about the script's own
    // process group, which exists, so the script would wait until its time is up and install
    // nothing.
    script += "app_pid=" + std::to_string(plan.applicationPid) + "\n";
    // Counted in sleeps of one second: 30 allows thirty of them, and 0 gives up at once if the
    // program still runs.
    script += "wait_seconds=" + std::to_string(plan.waitSeconds) + "\n";
    // Comes last, since the body starts to run its steps as soon as the shell reads them.
    script += kScriptBody;
    return script;
}

bool WriteInstallScript(const InstallScriptPlan& plan, const wxString& path)
{
    return ReplaceFileContents(path, BuildInstallScript(plan));
}
