"""The files named on the command line: the user log by file or by folder,
the table (-o) by file or by folder, the template (-t), the installed
template, the whole path on standard error, the refusal to write the table
over an input, and command lines that cannot be read."""

import os
import pathlib
import shutil
import stat
import subprocess
import tempfile
import unittest

import pyte

import tallyvane_testing as tt
from tallyvane_testing import EARLIER_OUTPUT, ERROR_PREFIX
from expected_output import expected_output

UNPRIVILEGED = 65534  # nobody


def joined(folder, name):
    """`name` inside `folder`, a folder named without a separator, as the
    program joins them: with a backslash on Windows."""
    return folder + ("\\" if tt.on_windows() else "/") + name


def log(count=3, seed=71):
    return tt.random_log(count, seed=seed)


def table_of(data):
    return expected_output(tt.template_bytes(), data)


def summary(count=3):
    return f"No Errors: a total of {count} records were output"


class NamedFiles(unittest.TestCase):
    def test_each_file_by_name_or_by_folder_in_any_case(self):
        data = log()
        template = tt.template_bytes()
        cases = [
            # (label, files, args, cwd, where the table is)
            ("a log of any name", {"archive/users.old": data, "archive/UL_BLANK.DBF": template},
             ["archive/users.old"], ".", "USERLOG.DBF"),
            ("a folder", {"archive/USERLOG.BBS": data, "archive/UL_BLANK.DBF": template},
             ["archive"], ".", "USERLOG.DBF"),
            ("a folder with lower-case names",
             {"archive/userlog.bbs": data, "archive/ul_blank.dbf": template},
             ["archive/"], ".", "USERLOG.DBF"),
            ("a log named in another case", {"archive/Users.Old": data,
                                             "archive/UL_BLANK.DBF": template},
             ["archive/USERS.OLD"], ".", "USERLOG.DBF"),
            ("the table into a folder", {"USERLOG.BBS": data, "UL_BLANK.DBF": template,
                                         "tables/.keep": b""},
             ["-o", "tables"], ".", "tables/USERLOG.DBF"),
            ("the table by name", {"USERLOG.BBS": data, "UL_BLANK.DBF": template},
             ["--output=bbs1.dbf"], ".", "bbs1.dbf"),
            ("an earlier table in a folder, in lower case",
             {"USERLOG.BBS": data, "UL_BLANK.DBF": template, "tables/userlog.dbf": EARLIER_OUTPUT},
             ["-otables"], ".", "tables/userlog.dbf"),
            ("a folder above, from a folder below",
             {"archive/USERLOG.BBS": data, "archive/UL_BLANK.DBF": template, "tables/.keep": b""},
             ["../archive"], "tables", "tables/USERLOG.DBF"),
            ("the template by name, options after the log",
             {"archive/USERLOG.BBS": data, "blanks/any.dbf": template},
             ["archive", "--template", "blanks/any.dbf"], ".", "USERLOG.DBF"),
            ("a log after --", {"-x": data, "UL_BLANK.DBF": template}, ["--", "-x"], ".",
             "USERLOG.DBF"),
        ]
        for label, files, args, cwd, table in cases:
            with self.subTest(label):
                result = tt.run(files, args=args, cwd=cwd)
                self.assertEqual(result.returncode, 0, result.describe())
                self.assertEqual(result.message(), summary())
                self.assertEqual(result.stderr, f"tallyvane: {summary()}\n")
                expected = {**files, table: table_of(data)}
                self.assertEqual(result.tree, expected)

    def test_the_template_comes_from_the_logs_folder_not_the_current_one(self):
        # Without -t the current folder's template is not the log's.
        files = {"UL_BLANK.DBF": tt.template_bytes(), "archive/USERLOG.BBS": log()}
        result = tt.run(files, args=["archive"])
        self.assertEqual(result.returncode, 1, result.describe())
        self.assertEqual(result.message(), f'{ERROR_PREFIX}Unable to find file "UL_BLANK.DBF"')
        self.assertEqual(result.stderr, 'tallyvane: Unable to find file "'
                         + joined("archive", "UL_BLANK.DBF") + '"\n')
        self.assertEqual(result.tree, files)


class Messages(unittest.TestCase):
    """The screen names a file by its last component, cut as the message's
    room cuts it; standard error names it by the whole path as given."""

    def test_the_screen_names_the_last_component_and_stderr_the_whole_path(self):
        data = log()
        template = tt.template_bytes()
        long_name = "a-user-log-with-a-long-name.bbs"  # 31 characters
        cases = [
            ("a missing log", {"UL_BLANK.DBF": template}, ["userlog.old"], 1,
             'Unable to find file "userlog.old"', 'Unable to find file "userlog.old"'),
            ("a missing log in a named folder", {"bbs1/UL_BLANK.DBF": template}, ["{dir}/bbs1"], 1,
             'Unable to find file "USERLOG.BBS"', 'Unable to find file "{dir}/bbs1/USERLOG.BBS"'),
            ("a missing template", {"bbs1/USERLOG.BBS": data}, ["-t", "blanks/ul.dbf", "bbs1"],
             1, 'Unable to find file "ul.dbf"', 'Unable to find file "blanks/ul.dbf"'),
            ("a folder where the log should be",
             {"bbs/UL_BLANK.DBF": template, "bbs/userlog.bbs/x": b""},
             ["bbs"], 4, "File access denied: USERLOG.BBS",
             "File access denied: " + joined("bbs", "USERLOG.BBS")),
            ("a long name, cut on the screen only",
             {"in/UL_BLANK.DBF": template, f"in/{long_name}": b"", f"out/{long_name}": b"old"},
             [f"in/{long_name}", "-o", f"out/{long_name}"], 4,
             f"File access denied: {long_name[:20]}",
             f"File access denied: out/{long_name}"),
            ("no folder for the table", {"USERLOG.BBS": data, "UL_BLANK.DBF": template},
             # As each host's file layer words a folder that is not there.
             ["-o", "nowhere/x.dbf"], 4,
             "Path not found: x.dbf" if tt.on_windows() else "File: x.dbf not found",
             "Path not found: nowhere/x.dbf" if tt.on_windows() else
             "File: nowhere/x.dbf not found"),
        ]
        for label, files, args, code, shown, line in cases:
            with self.subTest(label):
                read_only = [name for name in files if name.startswith("out/")]
                seen = {}

                def absolute(directory, args=args):
                    seen["dir"] = str(directory)
                    return [a.replace("{dir}", str(directory)) for a in args]

                result = tt.run(files, read_only=read_only, args=absolute)
                self.assertEqual(result.returncode, code, result.describe())
                self.assertEqual(result.message(), ERROR_PREFIX + shown)
                self.assertEqual(result.stderr,
                                 "tallyvane: " + line.replace("{dir}", seen["dir"]) + "\n")


class NeverOverAnInput(unittest.TestCase):
    """A table that would be the log or the template, by any link, is refused
    before a byte of it is lost."""

    def test_a_table_that_is_an_input_is_refused_and_the_input_kept(self):
        data = log()
        template = tt.template_bytes()

        def hard_link(source, name):
            return lambda d: os.link(d / source, d / name)

        def symlink(source, name):
            return lambda d: os.symlink(source, d / name)

        cases = [
            # (label, prepare, args, the table's name on the screen, on stderr)
            ("a hard link to the log", hard_link("USERLOG.BBS", "USERLOG.DBF"), [],
             "USERLOG.DBF", "USERLOG.DBF"),
            ("a symbolic link to the log", symlink("USERLOG.BBS", "USERLOG.DBF"), [],
             "USERLOG.DBF", "USERLOG.DBF"),
            ("a lower-case symbolic link to the template", symlink("UL_BLANK.DBF", "userlog.dbf"),
             [], "USERLOG.DBF", "USERLOG.DBF"),
            ("-o naming the log", None, ["-o", "USERLOG.BBS"], "USERLOG.BBS", "USERLOG.BBS"),
            ("-o naming the log in another case", None, ["-o", "userlog.bbs"], "userlog.bbs",
             "userlog.bbs"),
            ("-o naming the template", None, ["--output", "./UL_BLANK.DBF"], "UL_BLANK.DBF",
             "./UL_BLANK.DBF"),
            ("-o naming the log by a link from another folder",
             lambda d: (d / "tables").mkdir() or os.symlink("../USERLOG.BBS", d / "tables/t.dbf"),
             ["-o", "tables/t.dbf"], "t.dbf", "tables/t.dbf"),
        ]
        for label, prepare, args, name, path in cases:
            with self.subTest(label):
                files = {"USERLOG.BBS": data, "UL_BLANK.DBF": template}
                result = tt.run(files, prepare=prepare, args=args)
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(), f"{ERROR_PREFIX}File access denied: {name}")
                self.assertEqual(result.stderr, f"tallyvane: File access denied: {path}\n")
                # Every file as it was; a hard link shows the log's bytes.
                linked = {"USERLOG.DBF": data} if "hard" in label else {}
                self.assertEqual(result.tree, {**files, **linked})


class DosEndOfFileMark(unittest.TestCase):
    def test_a_lone_1a_after_the_last_record_ends_the_file(self):
        for count in (0, 3):
            with self.subTest(records=count):
                data = log(count)
                files = {"USERLOG.BBS": data + b"\x1a", "UL_BLANK.DBF": tt.template_bytes()}
                result = tt.run(files)
                self.assertEqual(result.returncode, 0, result.describe())
                self.assertEqual(result.message(), summary(count))
                self.assertEqual(result.files["USERLOG.DBF"], table_of(data))
                self.assertEqual(result.files["USERLOG.BBS"], data + b"\x1a")

    def test_any_other_remainder_stays_an_error(self):
        for tail in (b"\x1a\x1a", b"\x1b", b"\x00", b"\x1a" * 511, b"\x1a" + bytes(511)[1:]):
            with self.subTest(tail=tail[:3], length=len(tail)):
                data = log()
                files = {"USERLOG.BBS": data + tail, "UL_BLANK.DBF": tt.template_bytes()}
                result = tt.run(files)
                self.assertEqual(result.returncode, 4, result.describe())
                self.assertEqual(result.message(),
                                 f"{ERROR_PREFIX}Program Error: Tried to read beyond eof")
                self.assertEqual(result.files["USERLOG.DBF"], table_of(data)[:-1])


def shown_lines(output):
    """The lines a terminal shows after `output`: Wine's console writes a
    blank as an erase and a cursor step of its own, which show the same."""
    screen = pyte.Screen(tt.SCREEN_COLUMNS, tt.SCREEN_ROWS)
    pyte.ByteStream(screen).feed(output)
    lines = [line.rstrip() for line in screen.display]
    while lines and not lines[-1]:
        lines.pop()
    return lines


class UsageErrors(unittest.TestCase):
    def test_a_command_line_that_cannot_be_read_touches_nothing(self):
        cases = [
            (["-x"], "unknown option '-x'"),
            (["--helpx"], "unknown option '--helpx'"),
            (["-o"], "option '-o' needs a value"),
            (["USERLOG.BBS", "--template"], "option '--template' needs a value"),
            (["USERLOG.BBS", "other.bbs"], "one user log only, but 'other.bbs' follows "
                                           "'USERLOG.BBS'"),
            ([""], "the user log is named by an empty argument"),
        ]
        for args, problem in cases:
            for earlier in (False, True):
                with self.subTest(args=args, earlier_output=earlier):
                    files = {"USERLOG.BBS": log(), "UL_BLANK.DBF": tt.template_bytes()}
                    if earlier:
                        files["USERLOG.DBF"] = EARLIER_OUTPUT
                    text = tt.text_lines(f"tallyvane: {problem}\nTry 'tallyvane --help'.\n")
                    piped = tt.run(files, args=args)
                    self.assertEqual(piped.returncode, 64, piped.describe())
                    self.assertEqual((piped.stdout, piped.stderr), ("", text))
                    self.assertEqual(piped.tree, files)
                    shown = tt.run(files, args=args, terminal=True, screen_on_terminal=True)
                    self.assertEqual(shown.returncode, 64)
                    self.assertEqual(shown.termios_after, shown.termios_before)
                    self.assertEqual(shown_lines(shown.terminal_output),
                                     text.replace("\r\n", "\n").splitlines())
                    self.assertEqual(shown.tree, files)


def copy_program(prefix):
    prefix.mkdir(parents=True)
    return tt.install_program(prefix / "tallyvane")


class InstalledTemplate(unittest.TestCase):
    """Without a template beside the log, an installed program takes the one
    installed with it, found from its real executable."""

    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="tallyvane-installed-")
        self.addCleanup(directory.cleanup)
        self.top = pathlib.Path(directory.name)
        self.data = log()
        self.bbs = self.top / "bbs"
        self.bbs.mkdir()
        (self.bbs / "USERLOG.BBS").write_bytes(self.data)

    def run_program(self, program, *args):
        return subprocess.run([str(program), *args], cwd=self.bbs, capture_output=True,
                              stdin=subprocess.DEVNULL, start_new_session=True, timeout=120)

    def install(self, prefix):
        program = copy_program(prefix / "bin")
        (prefix / "share" / "tallyvane").mkdir(parents=True)
        (prefix / "share" / "tallyvane" / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
        return program

    def test_found_from_an_install_prefix_and_from_the_package_layout(self):
        layouts = {
            "cmake --install --prefix": self.install(self.top / "prefix"),
            "the package, through a link in another folder": self.top / "links" / "tallyvane",
        }
        self.install(self.top / "root" / "usr")
        (self.top / "links").mkdir()
        os.symlink(self.top / "root" / "usr" / "bin" / "tallyvane", self.top / "links" / "tallyvane")
        for label, program in layouts.items():
            for args in ([], [str(self.bbs)]):
                with self.subTest(label, args=args):
                    result = self.run_program(program, *args)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr.decode(), f"tallyvane: {summary()}\n")
                    self.assertEqual((self.bbs / "USERLOG.DBF").read_bytes(), table_of(self.data))
                    (self.bbs / "USERLOG.DBF").unlink()

    def test_a_template_beside_the_log_comes_first(self):
        self.install(self.top / "prefix")
        changed = bytearray(tt.template_bytes())
        changed[100] ^= 1
        (self.bbs / "ul_blank.dbf").write_bytes(bytes(changed))
        result = self.run_program(self.top / "prefix" / "bin" / "tallyvane")
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"UL_BLANK.DBF checksum is invalid", result.stderr)

    def test_not_found_beside_the_program_or_from_the_build_tree(self):
        beside = copy_program(self.top / "flat")
        (self.top / "flat" / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
        for label, program in (("the build tree", tt.binary()), ("beside it", beside)):
            with self.subTest(label):
                result = self.run_program(program)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr, b'tallyvane: Unable to find file "UL_BLANK.DBF"\n')
                self.assertEqual(sorted(os.listdir(self.bbs)), ["USERLOG.BBS"])


class ReadOnlyArchive(unittest.TestCase):
    """An archive in a folder that cannot be written, as on a CD image: as an
    unprivileged user (root writes into a folder of mode 555 all the same)."""

    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="tallyvane-readonly-")
        self.addCleanup(directory.cleanup)
        self.top = pathlib.Path(directory.name)
        os.chmod(self.top, 0o755)
        self.data = log()
        self.archive = self.top / "cdrom" / "BBS1"
        self.archive.mkdir(parents=True)
        (self.archive / "USERLOG.BBS").write_bytes(self.data)
        (self.archive / "UL_BLANK.DBF").write_bytes(tt.template_bytes())
        self.tables = self.top / "tables"
        self.tables.mkdir()
        for entry in (self.archive / "USERLOG.BBS", self.archive / "UL_BLANK.DBF"):
            os.chmod(entry, 0o444)
        os.chmod(self.archive, 0o555)
        self.addCleanup(os.chmod, self.archive, 0o755)
        if os.geteuid() == 0:
            os.chown(self.tables, UNPRIVILEGED, UNPRIVILEGED)

    def run_program(self, args, cwd):
        def unprivileged():
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(UNPRIVILEGED)
                os.setuid(UNPRIVILEGED)
        return subprocess.run([tt.binary(), *args], cwd=cwd, capture_output=True,
                              stdin=subprocess.DEVNULL, preexec_fn=unprivileged, timeout=120)

    def test_converted_elsewhere_and_the_archive_untouched(self):
        where_it_lies = self.run_program([], self.archive)
        self.assertEqual(where_it_lies.returncode, 4, where_it_lies.stderr)
        self.assertEqual(where_it_lies.stderr, b"tallyvane: File access denied: USERLOG.DBF\n")
        cases = [(["-o", str(self.tables), str(self.archive)], self.top),
                 ([str(self.archive)], self.tables),
                 (["../cdrom/BBS1", "--output=bbs1.dbf"], self.tables)]
        for args, cwd in cases:
            with self.subTest(args=args, cwd=cwd.name):
                result = self.run_program(args, cwd)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.decode(), f"tallyvane: {summary()}\n")
                made = sorted(self.tables.iterdir())
                self.assertEqual(len(made), 1, made)
                self.assertEqual(made[0].read_bytes(), table_of(self.data))
                made[0].unlink()
        self.assertEqual(sorted(os.listdir(self.archive)), ["UL_BLANK.DBF", "USERLOG.BBS"])
        self.assertEqual((self.archive / "USERLOG.BBS").read_bytes(), self.data)
        mode = stat.S_IMODE(os.stat(self.archive).st_mode)
        self.assertEqual(mode, 0o555)


if __name__ == "__main__":
    unittest.main()
