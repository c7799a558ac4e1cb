// Product lists ("*_product_list.*"): every entry of the device list becomes
// one item whose names are trimmed words, the family and version come from
// their exact keys, plain text read directly gives the very list the full INI
// rules give, and reading never writes the file.

#include "FileContents.h"
#include "FuzzSupport.h"
#include "catalogue/DeviceListFile.h"
#include "catalogue/IniProductList.h"
#include "settings/IniText.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kItemsGroup[] = "/Device_List";
constexpr char kFamilyGroup[] = "/Device_Descriptions";

// The value of the entry spelt exactly `key`, or the empty text.
wxString ExactValue(const IniText& text, const char* key)
{
    for (const wxString& name : text.GetEntryNames(kFamilyGroup))
        if (name == key)
            return text.ReadText(wxString(kFamilyGroup) + "/" + name);
    return wxString();
}

bool SameItems(const DeviceItem& a, const DeviceItem& b)
{
    return a.stem == b.stem && a.names == b.names && a.fileName == b.fileName;
}

bool SameLists(const DeviceList& a, const DeviceList& b)
{
    return a.version == b.version && a.family == b.family &&
           std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), SameItems);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // wxFileConfig asserts on a nameless entry and on a group header that
    // comes twice, then reads both its own way; the application prints such
    // assertions and goes on, so here the promises below decide.
    TolerateLibraryAssertions("fileconf.cpp");
    static const ScratchFile scratch("QZ8_product_list.ini");
    const std::string text = AsText(data, size);
    scratch.Write(text);
    {
        const DeviceListFile file(scratch.Path());
        const bool refused = HasLineLongerThan(text, kMaxTextLineBytes);
        FUZZ_CHECK(file.IsOk() != refused, "a product list is refused only for a long line");
        FUZZ_CHECK(file.GetErrorDetail().empty() != refused, "a refusal says why, and only one");
        const IniText ini(refused ? std::string() : text);
        const DeviceList& list = file.GetList();
        const std::vector<wxString> stems = ini.GetEntryNames(kItemsGroup);
        FUZZ_CHECK(list.items.size() == stems.size(), "one item per entry of the device list");
        for (size_t index = 0; index < list.items.size(); ++index) {
            const DeviceItem& item = list.items[index];
            FUZZ_CHECK(item.stem == stems[index], "items in the order of their entries");
            FUZZ_CHECK(item.fileName == item.stem + ".dvc", "the description file is STEM.dvc");
            for (const wxString& name : item.names) {
                wxString trimmed = name;
                trimmed.Trim(true).Trim(false);
                FUZZ_CHECK(name == trimmed && name.find(' ') == wxString::npos &&
                               !name.Contains(".dvc"),
                           "device names are trimmed words that name no description file");
            }
        }
        FUZZ_CHECK(list.version == ExactValue(ini, "Version"), "the version is Version's value");
        FUZZ_CHECK(list.family == ExactValue(ini, "Family"), "the family is Family's value");
        if (!refused)
            FUZZ_CHECK(SameLists(list, ReadIniProductList(text)),
                       "the list is the one the full INI rules give");
    }
    FUZZ_CHECK(scratch.Read() == text, "a product list is never written");
    return 0;
}
