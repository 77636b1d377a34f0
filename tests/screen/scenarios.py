"""The ways a run can end, each with the files it starts from and the picture
it must leave behind (fixtures/<fixture>.txt)."""

import terminal_harness as th

ESC = b"\x1b"
CHECKSUM_BYTE = 20  # a reserved header byte: changing it alters only the sum


class MissingPrerequisite(Exception):
    pass


def _shipped_template():
    data = th.shipped_template()
    if data is None:
        raise MissingPrerequisite("no shipped template at "
                                  + th.shipped_template_path())
    return data


def _complete(records):
    def prepare(workdir):
        workdir.write(th.TEMPLATE_NAME, _shipped_template())
        workdir.write(th.INPUT_NAME, th.user_log(records))
        return {}
    return prepare


def _nothing(workdir):
    return {}


def _template_only(workdir):
    workdir.write(th.TEMPLATE_NAME, _shipped_template())
    return {}


def _template_of(size):
    def prepare(workdir):
        workdir.write(th.TEMPLATE_NAME, bytes(size))
        workdir.write(th.INPUT_NAME, th.user_log(3))
        return {}
    return prepare


def _wrong_checksum(workdir):
    shipped = _shipped_template()
    changed = bytearray(shipped)
    changed[CHECKSUM_BYTE] = (changed[CHECKSUM_BYTE] + 1) & 0xFF
    workdir.write(th.TEMPLATE_NAME, bytes(changed))
    workdir.write(th.INPUT_NAME, th.user_log(3))
    return {"expected": th.template_checksum(shipped),
            "actual": th.template_checksum(changed)}


def _short_last_record(workdir):
    workdir.write(th.TEMPLATE_NAME, _shipped_template())
    workdir.write(th.INPUT_NAME, th.user_log(3, extra_bytes=100))
    return {}


class Scenario:
    def __init__(self, name, exit_code, prepare, typed=b"", fixture=None):
        self.name = name
        self.fixture = fixture or name
        self.exit_code = exit_code
        self.prepare = prepare
        self.typed = typed


SCENARIOS = [
    Scenario("complete_3", 0, _complete(3)),
    Scenario("empty_log", 0, _complete(0)),
    # Both inputs missing: the template is the one reported.
    Scenario("missing_template", 1, _nothing),
    Scenario("missing_log", 1, _template_only),
    Scenario("template_length_0", 2, _template_of(0)),
    Scenario("template_length_4035", 2, _template_of(4035)),
    Scenario("template_checksum", 2, _wrong_checksum),
    Scenario("short_last_record", 4, _short_last_record),
    # Typed before the run starts: waits in the keyboard queue until the
    # first check of the record loop.
    Scenario("abort_by_esc", 9, _complete(5), typed=ESC),
    # Two other keys take the two checks of the first record, which is
    # written; the Esc stops the second.
    Scenario("abort_after_one_record", 9, _complete(5), typed=b"ab" + ESC),
]

BY_NAME = {scenario.name: scenario for scenario in SCENARIOS}


class Outcome:
    """One run of a scenario: its result and the picture it must show."""

    def __init__(self, scenario, result=None, picture=None, problem=None):
        self.scenario = scenario
        self.result = result
        self.picture = picture
        self.problem = problem


def run(scenario, columns=th.SCREEN_COLUMNS, rows=th.SCREEN_ROWS,
        stdout_name=None, extra_env=None):
    """Runs a scenario in a fresh directory; returns an Outcome.

    With stdout_name the program's standard output goes to that file in the
    run's directory, and its bytes are in outcome.stdout_bytes. extra_env
    adds to or overrides the child's environment.
    """
    workdir = th.WorkDir()
    try:
        try:
            values = scenario.prepare(workdir)
        except MissingPrerequisite as missing:
            return Outcome(scenario, problem=str(missing))
        stdout_path = workdir.file(stdout_name) if stdout_name else None
        result = th.run_in_terminal(th.program_path(), workdir.path,
                                    columns=columns, rows=rows,
                                    typed=scenario.typed,
                                    stdout_path=stdout_path,
                                    extra_env=extra_env)
        outcome = Outcome(scenario, result,
                          th.load_picture(scenario.fixture, **values))
        if stdout_path:
            with open(stdout_path, "rb") as f:
                outcome.stdout_bytes = f.read()
        return outcome
    finally:
        workdir.cleanup()


# A run long enough to be caught while it draws.
LONG_RUN_RECORDS = 32767  # the largest count the record counter holds
LONG_RUN_FIXTURE = "complete_32767"


def title_shown(screen):
    return any("Tallyvane, Version" in row for row in screen.text_rows())


def start_long_run(test, columns, rows):
    """Starts a run of many records and reads until its first frame shows."""
    template = th.shipped_template()
    if template is None:
        test.fail("no shipped template at " + th.shipped_template_path())
    workdir = th.WorkDir()
    test.addCleanup(workdir.cleanup)
    workdir.write(th.TEMPLATE_NAME, template)
    workdir.write(th.INPUT_NAME, th.user_log(LONG_RUN_RECORDS))
    session = th.TerminalSession(th.program_path(), workdir.path,
                                 columns=columns, rows=rows)
    test.addCleanup(session.close)
    if not session.pump_until(title_shown):
        test.fail("the run ended before its first frame was seen")
    return session
