/*
 * Folds text bytewise into a sum the caller carries between calls.
 */
#include "core/channels/change_sum.h"

namespace quorvel {

std::int16_t AddToChangeSum(std::int16_t sum, int value) {
    return static_cast<std::int16_t>((sum + value) % kChangeSumModulus);
}

std::int16_t AddToChangeSum(std::int16_t sum, const std::string& text) {
    // Unsigned, so bytes above 127 never add a negative value.
    for (unsigned char c : text) sum = AddToChangeSum(sum, c);
    return sum;
}

}  // namespace quorvel
