#pragma once

// Levels of the output log's lines; the numbers are stable.
enum LogLevel {
    LevelNormal = 0,
    LevelWarning = 1,
    LevelError = 2,
    LevelInfo = 3,
    LevelSuccess = 4,
};
