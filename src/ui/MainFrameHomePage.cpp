// The Home page's three summary blocks: the target device, the job's
// operations and the first five option values. They keep no state: each
// refresh computes its texts from the engine's job and device description.

#include "MainFrame.h"

#include "HexText.h"
#include "NumberText.h"
#include "OptionRows.h"
#include "ProgramManager.h"
#include "RecordText.h"

#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <array>

namespace {

const wxString kEmptySummary = "--------------";
const wxString kEmptyOption = "------------------------";
constexpr int kSummarisedOptions = 5;

wxString OrEmptySummary(const wxString& text)
{
    return text.empty() ? kEmptySummary : text;
}

// A start address of the description: "0x%08X" when it is hexadecimal, as
// written otherwise, so that a faulty description shows what it says.
wxString AddressText(const wxString& written)
{
    uint32_t address = 0;
    if (ParseHexText(written.utf8_string(), address))
        return wxString::Format("0x%08X", address);
    return OrEmptySummary(written);
}

// Appends `item` to a ", "-separated list.
void AddItem(wxString& list, const wxString& item)
{
    if (!list.empty())
        list += ", ";
    list += item;
}

wxString SelectedMemoryText(const ProgramConfigRecord& job)
{
    wxString text;
    if (job.MemorySelectFlash)
        AddItem(text, "Flash");
    if (job.MemorySelectEEPROM)
        AddItem(text, "EEPRom");
    if (job.MemorySelectOptions)
        AddItem(text, "Options");
    return OrEmptySummary(text);
}

wxString OperatesText(const ProgramConfigRecord& job)
{
    static const char* const kEraseTexts[] = {nullptr, "Erase Chip", "Erase Sectors", "Erase Bank"};
    wxString text;
    if (job.BlankCheck)
        AddItem(text, "Blank Check");
    if (job.Programming)
        AddItem(text, "Program");
    if (job.Verify)
        AddItem(text, "Verify");
    if (job.EraseType > 0 && job.EraseType < static_cast<int>(WXSIZEOF(kEraseTexts)))
        AddItem(text, kEraseTexts[job.EraseType]);
    return OrEmptySummary(text);
}

wxString LimitedTimesText(const ProgramConfigRecord& job)
{
    // A non-empty count is shown even when the box is off.
    if (!job.ProgramTimesEnable && job.ProgramTimes.empty())
        return kEmptySummary;
    return job.ProgramTimes.empty() ? wxString("0") : FromRecordText(job.ProgramTimes);
}

wxString SpecifiedProgramText(const ProgramConfigRecord& job)
{
    if (!job.SpecifiedAddrEnable)
        return "Off";
    wxString text = "On";
    if (!job.SpecifiedAddress.empty())
        text = FromRecordText(job.SpecifiedAddress);
    if (!job.SpecifiedData.empty())
        AddItem(text, FromRecordText(job.SpecifiedData));
    if (job.SpecifiedIncreaseEnable)
        AddItem(text, "Increase");
    return text;
}

// A free value: "0x%02X" of its text read as hexadecimal when the text is a
// number at all, else "0x00".
wxString FreeValueText(const wxString& stored)
{
    wxString text = stored;
    text.Trim(true).Trim(false);
    uint32_t value = 0;
    if (!ParseNumberText(text, nullptr, nullptr) || !ParseHexText(text.utf8_string(), value))
        value = 0;
    return wxString::Format("0x%02X", value);
}

wxString OptionValue(const DeviceOptions& option, const ShapeData* row)
{
    const std::string_view stored = row ? OptionValueText(*row) : std::string_view();
    if (option.freeValue)
        return FreeValueText(wxString::FromUTF8(stored.data(), stored.size()));
    const int32_t index = row ? OptionChoice(*row) : 0;
    if (index < 0 || index >= static_cast<int32_t>(option.labels.size()))
        return wxString();
    return option.labels[index];
}

// A summary value may end in an ellipsis in a narrow window; the tooltip
// keeps the whole text readable.
void SetSummaryValue(wxStaticText* value, const wxString& text)
{
    value->SetLabel(text);
    value->SetToolTip(text);
}

} // namespace

void MainFrame::ShowDeviceInfo()
{
    ProgramManager& manager = Manager();
    DeviceDescription description = manager.CurrentDeviceDescription();
    // The catalogue keeps its last description when the job loses its device
    // (a device without options and no target to name one); the block shows
    // what the job has.
    if (manager.Config().MemoryDeviceName.empty())
        description = DeviceDescription();
    m_staticTextDeviceValue->SetLabel(OrEmptySummary(description.core.deviceName));
    m_staticTextDeviceIdValue->SetLabel(OrEmptySummary(description.core.deviceId));
    m_staticTextRevisionIdValue->SetLabel(OrEmptySummary(description.core.deviceRevisionId));
    m_staticTextFlashAddressValue->SetLabel(AddressText(description.core.flashAddress));
    m_staticTextFlashSizeValue->SetLabel(OrEmptySummary(description.core.flashSize));
    m_staticTextEepromAddressValue->SetLabel(AddressText(description.core.eepromAddress));
    m_staticTextEepromSizeValue->SetLabel(OrEmptySummary(description.core.eepromSize));
    m_panelHome->Layout();
}

void MainFrame::ShowConfigSummary(const ProgramConfigRecord& config)
{
    SetSummaryValue(m_staticTextSelectedMemoryValue, SelectedMemoryText(config));
    SetSummaryValue(m_staticTextOperatesValue, OperatesText(config));
    SetSummaryValue(m_staticTextLimitedTimesValue, LimitedTimesText(config));
    SetSummaryValue(m_staticTextEncryptValue, config.EncryptEnable ? "On" : "Off");
    SetSummaryValue(m_staticTextSpecifiedProgramValue, SpecifiedProgramText(config));
    m_panelHome->Layout();
}

void MainFrame::ShowOptionSummary()
{
    ProgramManager& manager = Manager();
    const DeviceDescription description = manager.CurrentDeviceDescription();
    const std::vector<ShapeData>& rows = manager.Config().ProgramOptionsData;
    // A job without option rows leaves the block as it was, unless its device
    // has no options at all: then the block must not go on showing another
    // device's options.
    if (rows.empty() && !description.options.empty())
        return;
    for (int position = 0; position < kSummarisedOptions; ++position) {
        if (position >= static_cast<int>(description.options.size())) {
            ShowOptionSummaryRow(position, wxString::Format("option %d:", position + 1),
                                 wxString());
            continue;
        }
        const DeviceOptions& option = description.options[position];
        const ShapeData* row = FindOptionRow(rows, option.name.utf8_string());
        ShowOptionSummaryRow(position, option.name + " :", OptionValue(option, row));
    }
    // The column is as wide as its widest option, so no name or value is
    // cut; it only ever grows, so the pages do not jump between devices.
    const wxSize needed = m_scrolledWindowOptions->GetSizer()->GetMinSize();
    wxSize columnSize = m_scrolledWindowOptions->GetMinSize();
    columnSize.IncTo(wxSize(needed.x, -1));
    m_scrolledWindowOptions->SetMinSize(columnSize);
    m_scrolledWindowOptions->Layout();
    m_scrolledWindowOptions->FitInside();
    m_panelHome->Layout();
}

void MainFrame::ShowOptionSummaryRow(int position, const wxString& label, const wxString& value)
{
    const std::array<wxStaticText*, kSummarisedOptions> labels = {
        m_staticTextOption1, m_staticTextOption2, m_staticTextOption3, m_staticTextOption4,
        m_staticTextOption5};
    const std::array<wxStaticText*, kSummarisedOptions> values = {
        m_staticTextOption1Value, m_staticTextOption2Value, m_staticTextOption3Value,
        m_staticTextOption4Value, m_staticTextOption5Value};
    labels[position]->SetLabel(label);
    m_optionSummaryLabels[position] = label;
    values[position]->SetLabel(value.empty() ? kEmptyOption : value);
}
