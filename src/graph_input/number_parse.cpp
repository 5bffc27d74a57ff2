#include "graph_input/number_parse.h"

namespace loopfinder {

ParsedNumber parseNumberSlow(std::string_view piece) {
    if (piece.empty()) {
        return ParsedNumber::failure(NumberError::Empty);
    }
    std::string_view digits = piece;
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty()) {
            // A lone sign is a malformed number, not a missing one.
            return ParsedNumber::failure(NumberError::InvalidDigit);
        }
    }
    // Each character is tested before it counts, so whichever fault comes first from the
    // left, a stray character or the overflow, is the one reported.
    NodeId value = 0;
    for (const char c : digits) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9) {
            return ParsedNumber::failure(NumberError::InvalidDigit);
        }
        if (__builtin_mul_overflow(value, NodeId{10}, &value) ||
            __builtin_add_overflow(value, NodeId{digit}, &value)) {
            return ParsedNumber::failure(NumberError::PosOverflow);
        }
    }
    return ParsedNumber::success(value);
}

std::string_view numberErrorText(NumberError error) {
    switch (error) {
        case NumberError::Empty:
            return "Empty: empty text";
        case NumberError::InvalidDigit:
            return "InvalidDigit: invalid digit";
        case NumberError::PosOverflow:
            return "PosOverflow: too large (positive overflow)";
    }
    return "unknown number error";
}

}  // namespace loopfinder
