/*
 * Turns the flags of a FieldLoss into words; the two WhyNot functions return at the first test
 * that matches, so a text with several losses gets one reason.
 */
#include "table/FieldLoss.h"

namespace record_format {

std::string Breakers(const FieldLoss& loss) {
    // Tested first, or a text with both would be said to hold only "#".
    if (loss.fieldEnd && loss.inputEnd)
        return "\"#\" and Ctrl-Z";
    if (loss.fieldEnd)
        return "\"#\"";
    if (loss.inputEnd)
        return "Ctrl-Z";
    return {};
}

std::optional<std::string> WhyNotAKey(std::string_view key) {
    if (key.empty())
        return "an empty key, which a table cannot hold";
    // Comes before the flags, so a key with both a NUL and "#" is reported for the NUL.
    if (key.find('\0') != std::string_view::npos)
        return "a NUL byte in the key";
    const FieldLoss loss = LossOf(key, true);
    if (loss.fieldEnd)
        return "\"#\" in the key, where it would end the key";
    if (loss.inputEnd)
        return "a Ctrl-Z in the key, where it would end the table";
    if (loss.leadingBlank)
        return "a key starting with a blank, tab or line break, which reading drops";
    if (loss.commentStart)
        return "a key starting with \"/\", which reads as a comment";
    if (loss.droppedByte)
        return "a CR in the key, which reading drops";
    return std::nullopt;
}

std::optional<std::string> WhyNotAValue(std::string_view value) {
    const FieldLoss loss = LossOf(value, false);
    if (loss.fieldEnd)
        return "holds \"#\", which ends a field of a table";
    if (loss.inputEnd)
        return "holds Ctrl-Z, which ends a table";
    // With both flags set, a value gets the CR reason but a key the leading-blank one, since
    // WhyNotAKey tests them in the other order.
    if (loss.droppedByte)
        return "holds a CR, which reading a table drops";
    if (loss.leadingBlank)
        return "starts with a blank, tab or line break, which reading a table skips";
    return std::nullopt;
}

} // namespace record_format
