"""The commands of the documents as their readers see them: the code blocks
of the Markdown documents and the examples of the manual page, unescaped."""

import re

import tallyvane_testing as tt

MARKDOWN = ("README.md", "CONTRIBUTING.md", "doc/table.md", "bench/README.md",
            "tests/wine/README.md")
MANUAL = "doc/tallyvane.1"

# The escapes of the manual page's examples, and the characters they stand for.
ROFF_ESCAPES = {r"\-": "-", r"\e": "\\", r"\(aq": "'", r"\(dq": '"', r"\&": "", r"\%": ""}


def markdown_blocks(name):
    """The fenced code blocks of one Markdown document, as (language, text)."""
    text = tt.source_path(name).read_text()
    return re.findall(r"^```(\w*)\n(.*?)^```$", text, re.S | re.M)


def manual_examples():
    """The manual page's examples (.EX to .EE), as printed."""
    source = tt.source_path(MANUAL).read_text()
    blocks = []
    for block in re.findall(r"^\.EX\n(.*?)^\.EE$", source, re.S | re.M):
        for escape, character in ROFF_ESCAPES.items():
            block = block.replace(escape, character)
        blocks.append(block)
    return blocks


def manual_language(block):
    """What a manual example is: the page marks none, so it is told by its
    first line. Python and batch examples, the field table and a sample
    message line are not shell."""
    first = block.lstrip().split("\n", 1)[0]
    if first.startswith(("from ", "import ")):
        return "python"
    if "%ERRORLEVEL%" in block or first.startswith(("@echo off", "tallyvane.exe ")):
        return "bat"
    if first.startswith(("Field ", "tallyvane: ")):
        return "text"
    return "sh"


def shell_blocks():
    """Every shell block of the documents, as (document, text)."""
    blocks = [(name, text) for name in MARKDOWN
              for language, text in markdown_blocks(name) if language == "sh"]
    blocks += [(MANUAL, text) for text in manual_examples() if manual_language(text) == "sh"]
    return blocks


def shell_lines():
    """Every command line of the shell blocks, continuations joined and
    comments dropped, as (document, line)."""
    lines = []
    for name, text in shell_blocks():
        for line in text.replace("\\\n", " ").splitlines():
            line = re.sub(r"(^|\s)#.*$", "", line).strip()
            if line:
                lines.append((name, line))
    return lines
