#!/usr/bin/env python3
"""docs_cover.py - keeps the user's guide, docs/runtime.md, up with the code.

    docs_cover.py SOURCE_DIR

Every directive the input-script stepper accepts (the words runtime/script.cpp's directive
function compares the line's first word with) must be named in the guide's section that the help
text points to ("Input scripts"), and every option the entry parses (the "-..." words of
frontend/main.cpp's parse_command_line) in its section "Command line". A name counts when it opens
a stretch in backticks, as a user types it: `wait <n>`, `--frames N`, `-h`. A section runs to the
next heading of its level or above.

Exits 1 with the list of what the guide lacks, or when the code no longer reads as expected.
"""
import re
import sys

OPTIONS_SECTION = "Command line"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def function_body(text, signature, where):
    """The text of the function whose definition starts with `signature`, to its closing brace
    at the start of a line."""
    start = text.find(signature)
    end = text.find("\n}\n", start)
    if start < 0 or end < 0:
        sys.exit(f"docs_cover: no function `{signature}` in {where}; update this test")
    return text[start:end]


def sections(guide):
    """Heading text -> the section's text, for every heading outside code blocks."""
    found, open_sections, fenced = {}, [], False
    for line in guide.splitlines():
        if line.startswith("```"):
            fenced = not fenced
        heading = None if fenced else re.match(r"(#+)\s+(.*?)\s*$", line)
        if heading:
            level = len(heading.group(1))
            open_sections = [(lvl, title) for lvl, title in open_sections if lvl < level]
            open_sections.append((level, heading.group(2)))
            found.setdefault(heading.group(2), "")
        for _, title in open_sections:
            found[title] += line + "\n"
    return found


def main():
    root = sys.argv[1]
    script = read(f"{root}/runtime/script.cpp")
    entry = read(f"{root}/frontend/main.cpp")
    guide = sections(read(f"{root}/docs/runtime.md"))

    directives = re.findall(r'!std::strcmp\(word,\s*"([^"]+)"\)',
                            function_body(script, "int directive(", "runtime/script.cpp"))
    options = re.findall(r'"(--?[a-z][a-z0-9-]*)"',
                         function_body(entry, "int parse_command_line(", "frontend/main.cpp"))
    pointer = re.search(r'docs/runtime\.md, \\"([^"\\]+)\\"', entry)
    if not directives or not options or not pointer:
        sys.exit("docs_cover: found no directives, options or help-text pointer in the code; update this test")
    script_section = pointer.group(1)

    missing = []
    for kind, names, source, title in (
        ("script directive", directives, "runtime/script.cpp", script_section),
        ("command-line option", options, "frontend/main.cpp", OPTIONS_SECTION),
    ):
        if title not in guide:
            missing.append(f'the section "{title}" (where the {kind}s belong)')
            continue
        for name in dict.fromkeys(names):
            if not re.search("`" + re.escape(name) + "[` ]", guide[title]):
                missing.append(f'{kind} `{name}` ({source}) in the section "{title}"')
    if missing:
        print("docs/runtime.md lacks:")
        for line in missing:
            print("  " + line)
        return 1
    print(f"docs/runtime.md names {len(set(directives))} script directives and {len(set(options))} options")
    return 0


if __name__ == "__main__":
    sys.exit(main())
