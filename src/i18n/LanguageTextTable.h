#pragma once

#include <cstddef>

// One text of the interface: its fixed number, the language file's section it
// is found in, and the English text, which is also its key in that section.
struct LanguageTextRow {
    int id;
    const char* section;
    const char* english;
};

// Every text, in loading order.
const LanguageTextRow* LanguageTextRows(size_t& count);

// Text numbers the appliers address.
namespace TextId {
constexpr int Title = 0;
constexpr int FirstMenuTitle = 10;
constexpr int FirstFileItem = 20;
constexpr int FirstViewItem = 30;
constexpr int FirstToolItem = 40;
constexpr int FirstHelpItem = 50;
constexpr int AutomaticItem = 53;
constexpr int StatusWelcome = 80;
constexpr int StatusDevice = 81;
constexpr int StatusDisconnected = 83;
constexpr int HomeOption = 110;
constexpr int OptionName = 202;
constexpr int OptionValue = 203;
constexpr int OperateTitle = 400;
constexpr int OperateAddress = 401;
constexpr int OperateData = 402;
constexpr int OperateRead = 403;
constexpr int OperateWrite = 404;
constexpr int CompareTitle = 500;
constexpr int CompareLocalFile = 501;
constexpr int CompareMemoryData = 502;
constexpr int CompareDifferences = 503;
constexpr int ComparePrevious = 504;
constexpr int CompareNext = 505;
constexpr int ConfirmOk = 600;
constexpr int ConfirmCancel = 601;
constexpr int SaveChangesTitle = 620;
constexpr int SaveChangesQuestion = 621;
constexpr int SaveChangesSave = 622;
constexpr int SaveChangesDontSave = 623;
constexpr int SaveChangesCancel = 624;
constexpr int FirstPopupItem = 700;
constexpr int PackageManagedUpdate = 800;
} // namespace TextId
