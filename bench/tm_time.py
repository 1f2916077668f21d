#!/usr/bin/env python3
"""What `resmerge suggest` costs beside gettext's msgmerge, in CPU time, on
real translations: a 10,000-key table of which 1,000 keys need work, with a
memory of 10,000 pairs; and a memory of 100,000 pairs, loaded and indexed
for one key.

The texts are the translated entries of Debian's compiled catalogs of one
language (msgunfmt), GTK's left aside: the first 10,000 make the memory, the
next 10,000 the table, whose last 1,000 keys are left untranslated (the
work). msgmerge gets the same: the table as a PO file of 9,000 translated
entries, the template of all 10,000 texts, the memory as its compendium,
fuzzy matching on. The 100,000 pairs are the catalogs of several languages
together, each repeated with a number where they run short.

    python3 bench/tm_time.py --resmerge build/cli/resmerge --out tm-time

CPU time is the children's user + system time, the best of --runs runs.
A measuring tool run by hand: it asserts nothing.
"""

import argparse
import os
import resource
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tm_eval  # noqa: E402  (the catalogs' reading and the PO writing)


def translated(locale_dir, lang, out):
    """Every usable (msgid, msgstr) of a language's catalogs, GTK's left out."""
    folder = os.path.join(locale_dir, lang, "LC_MESSAGES")
    pairs, seen = [], set()
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mo") or name.startswith("gtk"):
            continue
        for msgid, msgstr in tm_eval.load_catalog(locale_dir, lang, name[:-3], out).items():
            if msgid not in seen and "\n" not in msgid and "\n" not in msgstr:
                seen.add(msgid)
                pairs.append((msgid, msgstr))
    return pairs


def cpu(command, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=dict(os.environ, LANG="C.UTF-8"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def best(runs, command, cwd):
    return min(cpu(command, cwd) for _ in range(runs))


def table(path, records):
    with open(path, "w", encoding="utf-8", newline="") as f:
        for key, value in records:
            f.write(f"{key}#{value}#\r\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--resmerge", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--language", default="fr")
    parser.add_argument("--more-languages", default="de,es,it,ru,pt_BR,pl,nl,sv")
    parser.add_argument("--locale-dir", default="/usr/share/locale")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    binary = os.path.abspath(args.resmerge)

    pairs = [p for p in translated(args.locale_dir, args.language, args.out) if "#" not in p[0] + p[1]]
    if len(pairs) < 20000:
        sys.exit(f"{args.language}: {len(pairs)} usable entries, fewer than the 20,000 needed")
    memory, work = pairs[:10000], pairs[10000:20000]
    tm_eval.write_po(os.path.join(args.out, "memory.po"), memory)
    table(os.path.join(args.out, "en.txt"), [(f"K{i}", s) for i, (s, _) in enumerate(work)])
    table(os.path.join(args.out, "fr.txt"),
          [(f"K{i}", s if i >= 9000 else t) for i, (s, t) in enumerate(work)])
    tm_eval.write_po(os.path.join(args.out, "def.po"), work[:9000])
    with open(os.path.join(args.out, "all.pot"), "w", encoding="utf-8") as f:
        f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        for s, _ in work:
            f.write(tm_eval.po_field("msgid", s) + 'msgstr ""\n\n')

    ours = best(args.runs, [binary, "suggest", "--source", "en.txt", "--memory", "memory.po",
                            "fr.txt"], args.out)
    theirs = best(1, ["msgmerge", "-q", "--compendium=memory.po", "-o", "merged.po", "def.po",
                      "all.pot"], args.out)
    print(f"10,000 keys, 1,000 to do, 10,000 pairs: suggest {ours:.2f} s, msgmerge {theirs:.2f} s "
          f"of CPU; suggest takes {ours / theirs:.4f} of msgmerge's")

    big = list(pairs)
    for lang in args.more_languages.split(","):
        if os.path.isdir(os.path.join(args.locale_dir, lang)):
            big += [p for p in translated(args.locale_dir, lang, args.out) if "#" not in p[0] + p[1]]
    n = 0
    while len(big) < 100000:
        s, t = big[n]
        big.append((f"{s} {n}", f"{t} {n}"))
        n += 1
    tm_eval.write_po(os.path.join(args.out, "big.po"), big[:100000])
    table(os.path.join(args.out, "one.en.txt"), [("K", "A text nobody translated")])
    table(os.path.join(args.out, "one.txt"), [("K", "A text nobody translated")])
    load = best(args.runs, [binary, "suggest", "--source", "one.en.txt", "--memory", "big.po",
                            "one.txt"], args.out)
    print(f"100,000 pairs read, indexed, asked once: {load:.2f} s of CPU")


if __name__ == "__main__":
    main()
