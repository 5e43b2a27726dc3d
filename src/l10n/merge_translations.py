#!/usr/bin/env python3
"""Merges translated catalogues into messages.json.

    merge_translations.py [--data messages.json] [--from DIR] [--lang ja ru zh_CN] [--dry-run]
    merge_translations.py --keys-out keys.json          list every key for translators

Each DIR/<lang>.json maps message keys to a text, or for plural keys to a text or an object of
plural forms ({"one": ..., "few": ..., "many": ..., "other": ...}). The script reports keys that
are missing, keys that messages.json does not know, and texts whose placeholders do not match the
key's arguments. It writes messages.json only when every given catalogue is complete and sound,
unless --partial is given (the build then names what is still missing).
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_messages as gen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TRANSLATED = ["ja", "ru", "zh_CN"]
FIELD_ORDER = ["args", "kind", "byName"] + gen.LANGUAGES


def ordered_text(text):
    if isinstance(text, dict):
        order = {c: i for i, c in enumerate(gen.CATEGORIES)}
        return {k: text[k] for k in sorted(text, key=lambda c: order.get(c, len(order)))}
    return text


def write_data(path, data):
    out = {}
    for key in sorted(data):
        entry = data[key]
        fields = [f for f in FIELD_ORDER if f in entry] + sorted(f for f in entry
                                                                 if f not in FIELD_ORDER)
        out[key] = {f: ordered_text(entry[f]) for f in fields}
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        json.dump(out, f, ensure_ascii=False, indent=2)
        f.write("\n")
    os.replace(tmp, path)


def merge_language(data, lang, translated):
    """Returns (texts to merge, problems)."""
    problems = []
    if not isinstance(translated, dict):
        return {}, [f"{lang}: the file must hold an object of message keys"]
    missing = [k for k in data if k not in translated]
    extra = sorted(k for k in translated if k not in data)
    if missing:
        problems.append(f"{lang}: {len(missing)} missing key{'s' if len(missing) > 1 else ''}: "
                        + ", ".join(missing))
    if extra:
        problems.append(f"{lang}: {len(extra)} unknown key{'s' if len(extra) > 1 else ''}: "
                        + ", ".join(extra))
    merged = {}
    for key, text in translated.items():
        if key not in data:
            continue
        entry = dict(data[key])
        entry[lang] = text
        try:
            gen.parse_args(key, entry["args"])
            gen.check_language_text(key, entry, lang, len(entry["args"]))
        except gen.DataError as e:
            problems.append(str(e))
            continue
        arg_problems = gen.omitted_arguments(key, entry, lang)
        if arg_problems:
            problems += arg_problems
            continue
        merged[key] = text
    return merged, problems


def write_keys(data, path):
    keys = [{"key": k, "args": e["args"], "kind": e["kind"], "en": e["en"]}
            for k, e in sorted(data.items())]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(keys, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.path.join(HERE, "messages.json"))
    parser.add_argument("--from", dest="source", default="/work/l10n-work")
    parser.add_argument("--lang", nargs="+", choices=TRANSLATED)
    parser.add_argument("--dry-run", action="store_true", help="report only; write nothing")
    parser.add_argument("--partial", action="store_true",
                        help="merge the sound texts even when some are missing or faulty")
    parser.add_argument("--keys-out", help="write the key list for translators and stop")
    opts = parser.parse_args()

    try:
        data = gen.load_data(opts.data)
    except (gen.DataError, OSError) as e:
        print(f"{opts.data}: {e}", file=sys.stderr)
        return 1
    if opts.keys_out:
        write_keys(data, opts.keys_out)
        print(f"wrote {len(data)} keys to {opts.keys_out}")
        return 0

    langs = opts.lang or [l for l in TRANSLATED
                          if os.path.exists(os.path.join(opts.source, f"{l}.json"))]
    if not langs:
        print(f"no <lang>.json files in {opts.source}", file=sys.stderr)
        return 1
    all_problems = []
    for lang in langs:
        path = os.path.join(opts.source, f"{lang}.json")
        try:
            translated = gen.load_data(path)
        except (gen.DataError, OSError) as e:
            all_problems.append(f"{lang}: {path}: {e}")
            continue
        merged, problems = merge_language(data, lang, translated)
        all_problems += problems
        if problems and not opts.partial:
            print(f"{lang}: {len(merged)} of {len(data)} keys sound; not merged", file=sys.stderr)
            continue
        for key, text in merged.items():
            data[key][lang] = text
        verb = "would merge" if opts.dry_run else "merged"
        print(f"{lang}: {verb} {len(merged)} of {len(data)} keys")
    for problem in all_problems:
        print(problem, file=sys.stderr)
    if not opts.dry_run:
        write_data(opts.data, data)
    return 1 if all_problems else 0


if __name__ == "__main__":
    sys.exit(main())
