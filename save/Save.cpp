/*
 * Runs a save from open to commit around the caller's function and turns the outcome into a
 * Result.
 */
#include "save/Save.h"

#include "save/Replacement.h"

namespace save {

Result Replace(const std::filesystem::path& file, const std::function<void(Sink&)>& produce) {
    Result result;
    Replacement replacement;
    if (!replacement.Open(file)) {
        result.status = Result::Status::NotOpened;
        result.message = replacement.ErrorText();
        return result;
    }
    // If this throws, Commit never runs and the destructor discards the save, leaving the target
    // untouched.
    produce(replacement);
    if (!replacement.Commit()) {
        result.status = replacement.Damaged() ? Result::Status::Damaged : Result::Status::Failed;
        result.message = replacement.ErrorText();
        return result;
    }
    result.warning = replacement.WarningText();
    return result;
}

Result Replace(const std::filesystem::path& file, std::string_view bytes) {
    // Captures the view, not the bytes: the lambda runs before this call returns.
    return Replace(file, [bytes](Sink& out) { out.Write(bytes); });
}

} // namespace save
