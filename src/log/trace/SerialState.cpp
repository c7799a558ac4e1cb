/*
 * Gives each serial state its lower-case word; a value outside the enum reads as "allocated".
 */
#include "TraceRecord.h"

const char* SerialStateName(SerialState state)
{
    switch (state) {
    case SerialState::Allocated:
        return "allocated";
    case SerialState::Succeeded:
        return "succeeded";
    case SerialState::Failed:
        return "failed";
    }
    return "allocated";
}
