#include "commands/Commands.h"

namespace commands {

void Clear(EntryTable&, LineList&, LineList&) {}
void Load(EntryTable&, LineList&, LineList&, FileNamePrompt&, const std::function<void()>&) {}
void LoadAndMerge(EntryTable&, LineList&, LineList&, FileNamePrompt&) {}
void Save(const EntryTable&, LineList&, FileNamePrompt&) {}

} // namespace commands
