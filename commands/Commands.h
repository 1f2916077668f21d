#pragma once

#include "commands/FileNamePrompt.h"
#include "commands/LineList.h"
#include "table/EntryTable.h"

#include <functional>

// The four commands of the File menu. Each reports only through lines in
// `log`; `keys` mirrors the filled slots of the table, position n = slot n.
namespace commands {

void Clear(EntryTable& table, LineList& keys, LineList& log);

// `executeClear` runs the Clear action the way the user would (in the window,
// through its action), before the dialog is shown.
void Load(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog,
          const std::function<void()>& executeClear);

void LoadAndMerge(EntryTable& table, LineList& keys, LineList& log, FileNamePrompt& openDialog);

void Save(const EntryTable& table, LineList& log, FileNamePrompt& saveDialog);

} // namespace commands
