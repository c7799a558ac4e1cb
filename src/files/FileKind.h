#pragma once

// The kinds of file object the factory makes. The numbers are part of the
// interface: callers pass them as plain integers.
enum FileKind {
    APP_CONFIG_FILE = 0,
    PROGRAM_FLASH_FILE = 1,
    PROGRAM_EEPROM_FILE = 2,
    FIRMWARE_FILE = 3,
    PROGRAM_CONFIG_FILE = 4,
    DEVICE_LIST_FILE = 5,
    DEVICE_CONFIG_FILE = 6,
    LANGUAGE_CONFIG_FILE = 7,
    // 8 names no kind; its slot stays empty.
    USBMS_FILE = 9,
    COMPARE_FILE = 10,
    VERSION_CONFIG_FILE = 11,
};

// When a request makes a new object rather than returning the kept one.
enum class Renewal {
    // Only when none is kept; the names of later requests are ignored.
    FirstRequestOnly,
    // On every request.
    EveryRequest,
    // When none is kept or the name differs from the kept object's.
    NameDiffers,
    // When none is kept, or the name is not empty and differs; an empty name
    // asks for whatever is kept.
    GivenNameDiffers,
};

struct FileKindRule {
    Renewal renewal;
    // Whether the factory keeps the object for later requests; objects it
    // does not keep belong to the caller alone.
    bool kept;
};

// The rule of a kind; numbers outside the table make a new plain object on
// every request and keep none.
FileKindRule RuleOfKind(int kind);

// Kinds 0 to 9 have a slot for their kept object.
constexpr int kKeptKindSlots = 10;
