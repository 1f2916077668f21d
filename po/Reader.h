#pragma once

#include "catalog/Catalog.h"
#include "po/Charset.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A PO file read as gettext reads it, into catalogue messages: its keywords,
// strings and their continuation lines, comments, flags, previous (#|) and
// obsolete (#~) entries. Where gettext's msgfmt -c refuses a file, so does
// this, at the line msgfmt names; what msgfmt takes and a table could not
// hold (plural forms, a charset iconv does not know) is refused by name.
namespace po {

// Marks an entry whose msgstr stands for an empty value, not one still to
// translate: on a live entry as an extracted comment ("#."), on an obsolete
// one as a translator's comment ("#"), the one kind msgmerge keeps there.
inline constexpr std::string_view EmptyOnPurpose = "empty on purpose: the value is empty";

struct Problem {
    long line = 0;
    std::string text;
};

struct File {
    std::string charset; // as the header names it; empty without one
    // What the messages' text is in: the file's own charset where a table
    // can be in it, else UTF-8, converted through iconv (with `converted`).
    Charset textCharset = Charset::Utf8();
    bool converted = false;
    // The lines of entries without msgctxt: they name no key.
    std::vector<long> withoutContext;
};

// Each message in the file's order, the header and entries without msgctxt
// not among them; it may move the message's strings out. Once Read has
// failed, what it was given is to be thrown away.
using TakeMessage = std::function<void(catalog::Message&)>;

// False with `problem` when gettext would refuse the file or a table could
// not be made of it. The messages go to `take` as they are read rather than
// into a list, which would cost page faults of its own (bench/README.md).
// With `withoutKeys`, entries without msgctxt go to `take` too, with an
// empty key: a compendium's, which a translation memory reads by text.
bool Read(std::string_view bytes, File& file, Problem& problem, const TakeMessage& take,
          bool withoutKeys = false);

// Whether the comment of a message holds `note` as one of its lines.
bool HasNote(const catalog::Message& message, std::string_view note);

} // namespace po
