#!/usr/bin/env python3
"""The shell commands of README.md, listed for the tests or run in a fresh clone.

  readme_commands.py list FILE PREFIX...
      Prints the commands of FILE's code blocks that begin with one of the
      prefixes, in the file's order: each as "command<US>answer<NUL>",
      where answer is what a "# → ..." line right after it says the command
      answers (empty when there is none). In the README (Markdown) a code
      block is a run of lines indented four spaces or more past the text
      before it; in the guide that Help opens (a file ending in .html) it
      is the text of a <pre> element, its character references read and
      its tags left out. A line ended by a backslash goes on in the next; a
      usage form ("'<script string>'") is no example.

  readme_commands.py run [CLONE_DIR]
      Clones the repository's committed HEAD into CLONE_DIR (a new scratch
      folder by default) and runs there, with bash, every command of the
      README that a reader runs in a terminal without a display: the
      ./quorvel-run examples, the Debian package, fuzzing and the
      benchmarks. The ones that would change this machine run as a dry run
      (apt-get install --simulate); ./quorvel-test, the long fuzz runs and
      the gdbus examples (the DbusService tests run those) are left out.
      Stops at the first command that fails. Run it with OMP_NUM_THREADS=3
      on a shared machine: nproc, and so every "-j $(nproc)", follows it.
"""
import html.parser
import os
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile
import time

ANSWER = "# \u2192 "
RUN_PREFIXES = ("./quorvel-run ", "mkdir ", ". ./quorvel-packages", "cmake ", "(cd ", "apt-get ", "sudo ",
                "./quorvel-fuzz", "QV_TEST_OUT=")


def markdown_code_lines(text):
    """The lines of a Markdown file's indented code blocks, stripped."""
    text_indent, in_code, after_blank = 0, False, True
    for line in text.splitlines():
        stripped = line.lstrip(" ")
        if not stripped:
            after_blank = True
            continue
        indent = len(line) - len(stripped)
        if not ((in_code or after_blank) and indent >= text_indent + 4):
            in_code, text_indent, after_blank = False, indent, False
            continue
        in_code, after_blank = True, False
        yield stripped


class PreBlocks(html.parser.HTMLParser):
    """The texts of an HTML page's <pre> elements, without their tags."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.depth, self.blocks = 0, []

    def handle_starttag(self, tag, attrs):
        if tag == "pre":
            self.depth += 1
            self.blocks.append("")

    def handle_endtag(self, tag):
        if tag == "pre" and self.depth:
            self.depth -= 1

    def handle_data(self, data):
        if self.depth:
            self.blocks[-1] += data


def html_code_lines(text):
    """The non-blank lines of an HTML page's <pre> elements, stripped."""
    parser = PreBlocks()
    parser.feed(text)
    parser.close()
    for block in parser.blocks:
        for line in block.splitlines():
            if line.strip():
                yield line.strip()


def commands(path, prefixes):
    """(command, answer) pairs of the file's code blocks."""
    text = pathlib.Path(path).read_text(encoding="utf-8")
    lines = html_code_lines(text) if str(path).endswith(".html") else markdown_code_lines(text)
    found = []
    last_taken = False
    pending = ""
    for stripped in lines:
        if stripped.endswith("\\"):
            pending += stripped[:-1]
            continue
        command, pending = pending + stripped, ""
        if command.startswith(ANSWER):
            if last_taken:
                found[-1] = (found[-1][0], command[len(ANSWER):])
            continue
        last_taken = False
        if "'<" in command:
            continue
        if command.startswith(tuple(prefixes)):
            found.append((command, ""))
            last_taken = True
    return found


def run(clone):
    here = pathlib.Path(__file__).resolve().parent.parent
    head = subprocess.run(["git", "-C", str(here), "rev-parse", "HEAD"], check=True, capture_output=True,
                          text=True).stdout.strip()
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", str(here), str(clone)], check=True)
    subprocess.run(["git", "-C", str(clone), "checkout", "--quiet", head], check=True)
    print("clone of %s in %s (nproc: %s)" % (head[:12], clone,
                                           subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()))
    for command, _ in commands(clone / "README.md", RUN_PREFIXES):
        if command.startswith("./quorvel-fuzz") and len(shlex.split(command, comments=True)) > 1:
            continue  # the long runs by hand; ./quorvel-fuzz alone runs every target
        if command.startswith("sudo "):
            continue  # the same as the command before it, for a user who is not root
        if re.match(r"apt-get install", command):
            command = command.replace("apt-get install", "apt-get install --simulate", 1)
        started = time.monotonic()
        print("$ " + command, flush=True)
        status = subprocess.run(["bash", "-c", command], cwd=clone).returncode
        print("  exit %d after %.0f s" % (status, time.monotonic() - started), flush=True)
        if status != 0:
            return 1
    # What the package holds and says.
    debs = sorted((clone / "build-release").glob("quorvel_*.deb"))
    if debs:
        contents = subprocess.run(["dpkg-deb", "--contents", str(debs[0])], capture_output=True, text=True).stdout
        strays = [l for l in contents.splitlines() if re.search(r"/\.[^/]+$|/README\.md$", l)]
        print("package %s: %d entries, repository files: %s" % (debs[0].name, len(contents.splitlines()),
                                                                strays or "none"))
        print(subprocess.run(["dpkg-deb", "--field", str(debs[0]), "Description"], capture_output=True,
                             text=True).stdout)
        if strays:
            return 1
    return 0


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "list":
        sys.stdout.write("".join("%s\x1f%s\0" % pair for pair in commands(sys.argv[2], sys.argv[3:])))
        return 0
    if len(sys.argv) in (2, 3) and sys.argv[1] == "run":
        clone = pathlib.Path(sys.argv[2] if len(sys.argv) == 3 else tempfile.mkdtemp(prefix="quorvel-readme-"))
        if clone.exists() and any(clone.iterdir()):
            print("%s is not empty" % clone, file=sys.stderr)
            return 2
        return run(clone)
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
