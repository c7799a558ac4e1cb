/*
 * Maps a kind's number to its rule for renewing and keeping file objects, by a linear search that
 * falls back to a default rule.
 */
#include "FileKind.h"

#include <utility>

namespace {

// A kind marked as kept needs a number below kKeptKindSlots; 10 and 11 lie past the slots and are
// not kept.
constexpr std::pair<int, FileKindRule> kRules[] = {
    {APP_CONFIG_FILE, {Renewal::FirstRequestOnly, true}},
    // The user may pick the same Flash image after changing it on disk.
    {PROGRAM_FLASH_FILE, {Renewal::EveryRequest, true}},
    {PROGRAM_EEPROM_FILE, {Renewal::NameDiffers, true}},
    {FIRMWARE_FILE, {Renewal::EveryRequest, true}},
    {PROGRAM_CONFIG_FILE, {Renewal::GivenNameDiffers, true}},
    {DEVICE_LIST_FILE, {Renewal::GivenNameDiffers, true}},
    {DEVICE_CONFIG_FILE, {Renewal::NameDiffers, true}},
    {LANGUAGE_CONFIG_FILE, {Renewal::FirstRequestOnly, true}},
    {USBMS_FILE, {Renewal::FirstRequestOnly, true}},
    {COMPARE_FILE, {Renewal::EveryRequest, false}},
    {VERSION_CONFIG_FILE, {Renewal::EveryRequest, false}},
};

} // namespace

FileKindRule RuleOfKind(int kind)
{
    for (const auto& [ruleKind, rule] : kRules) {
        if (ruleKind == kind)
            return rule;
    }
    // Numbers such as 8, 12 or -1 end here.
    return {Renewal::EveryRequest, false};
}
