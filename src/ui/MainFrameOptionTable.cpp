// The Data page's Options table: one property per option of the job's
// device, each edit written straight into the job's option rows.

#include "HexText.h"
#include "MainFrame.h"
#include "OptionRows.h"
#include "ProgramManager.h"
#include "RecordText.h"
#include "catalogue/DeviceCatalogue.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <string>

namespace {

wxString ValueText(const ShapeData& row)
{
    const std::string_view text = OptionValueText(row);
    return wxString::FromUTF8(text.data(), text.size());
}

// The option's name serves as both label and property name, because OnOptionChanged finds the
// edited row again by the property's name.
wxPGProperty* NewOptionProperty(const DeviceOptions& option, const ShapeData& row)
{
    if (option.freeValue)
        return new wxStringProperty(option.name, option.name, ValueText(row));
    wxArrayString labels;
    wxArrayInt indexes;
    // Each label's value is its position in the description, so the third label stands for index
    // 2.
    for (size_t index = 0; index < option.labels.size(); ++index) {
        labels.Add(option.labels[index]);
        indexes.Add(static_cast<int>(index));
    }
    auto* property = new wxEnumProperty(option.name, option.name, labels, indexes);
    if (!labels.empty())
        property->SetChoiceSelection(OptionChoice(row));
    return property;
}

// Keeps only the low byte: 0x1FF becomes "0xFF" and 5 becomes "0x05".
std::string FreeValueText(uint32_t value)
{
    return wxString::Format("0x%02X", value & 0xFFu).utf8_string();
}

} // namespace

void MainFrame::FillOptionTable(const ProgramConfigRecord& config, bool keep)
{
    EnsureDataPage();
    ProgramManager& manager = Manager();
    const DeviceDescription description = manager.CurrentDeviceDescription();
    // `config` may be the job itself: its rows are read before they are replaced.
    std::vector<ShapeData> rows = RebuildOptionRows(description, config.ProgramOptionsData, keep);
    // The grid destroys each property here, so the pointers are dropped right after, before new
    // ones are stored.
    for (wxPGProperty* property : m_optionProperties)
        m_propertyGridOptions->DeleteProperty(property);
    m_optionProperties.clear();
    wxPropertyGridPage* page = m_propertyGridOptions->GetPage(0);
    // Options and rows are paired by position, and the shorter list ends the loop.
    for (size_t index = 0; index < description.options.size() && index < rows.size(); ++index)
        m_optionProperties.push_back(
            page->Append(NewOptionProperty(description.options[index], rows[index])));
    manager.Config().ProgramOptionsData = std::move(rows);
}

void MainFrame::OnOptionChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* property = event.GetProperty();
    // The placeholder stands for no option, so there is no row to write.
    if (!property || property == m_propertyOptionPlaceholder)
        return;
    std::vector<ShapeData>& rows = Manager().Config().ProgramOptionsData;
    const std::string name = ToRecordText(property->GetName());
    // Matches by name, not by position; with duplicate names the first row takes the edit.
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&name](const ShapeData& entry) { return entry.name == name; });
    if (row == rows.end())
        return;
    // Both branches below write bytes[0], so a row without bytes gets one first.
    if (row->bytes.empty())
        row->bytes.resize(1);
    if (row->literal) {
        uint32_t value = 0;
        // A text that is not hexadecimal leaves the row as it was and the
        // property showing the row's value again.
        if (ParseHexText(ToRecordText(property->GetValueAsString()), value))
            row->bytes[0] = ByteText(FreeValueText(value));
        // Also shows an accepted value in its stored form: an entry read as 0x1FF comes back as
        // "0xFF".
        property->SetValueFromString(ValueText(*row));
    } else {
        const int index = property->GetChoiceSelection();
        // A negative index means nothing is selected; the row keeps its choice.
        if (index < 0)
            return;
        // The text and the number must agree: picking the third label stores "S:2" and choice 2.
        row->bytes[0] = ByteText(("S:" + std::to_string(index)));
        row->choice = index;
    }
    // The Home page repeats the first options, so it is refreshed from the changed rows.
    ShowOptionSummary();
}
