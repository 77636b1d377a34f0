"""The ways a run can end, each with the files it starts from and the picture
it must leave behind (fixtures/<fixture>.txt)."""

import tallyvane_testing as tt

ESC = b"\x1b"
CHECKSUM_BYTE = 20  # a reserved header byte: changing it alters only the sum


def _complete(records):
    def prepare(workdir):
        workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
        workdir.write(tt.INPUT_NAME, tt.random_log(records))
        return {}
    return prepare


def _nothing(workdir):
    return {}


def _template_only(workdir):
    workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
    return {}


def _template_of(size):
    def prepare(workdir):
        workdir.write(tt.TEMPLATE_NAME, bytes(size))
        workdir.write(tt.INPUT_NAME, tt.random_log(3))
        return {}
    return prepare


def _wrong_checksum(workdir):
    shipped = tt.template_bytes()
    changed = bytearray(shipped)
    changed[CHECKSUM_BYTE] = (changed[CHECKSUM_BYTE] + 1) & 0xFF
    workdir.write(tt.TEMPLATE_NAME, bytes(changed))
    workdir.write(tt.INPUT_NAME, tt.random_log(3))
    return {"expected": tt.template_checksum(shipped),
            "actual": tt.template_checksum(changed)}


def _short_last_record(workdir):
    workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
    workdir.write(tt.INPUT_NAME, tt.random_log(4)[:3 * tt.USER_RECORD_SIZE + 100])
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

    def __init__(self, scenario, result, picture):
        self.scenario = scenario
        self.result = result
        self.picture = picture


def run(scenario, columns=tt.SCREEN_COLUMNS, rows=tt.SCREEN_ROWS,
        stdout_name=None, extra_env=None):
    """Runs a scenario in a fresh directory; returns an Outcome.

    With stdout_name the program's standard output goes to that file in the
    run's directory, and its bytes are in outcome.stdout_bytes. extra_env
    adds to or overrides the child's environment.
    """
    workdir = tt.WorkDir()
    try:
        values = scenario.prepare(workdir)
        stdout_path = workdir.file(stdout_name) if stdout_name else None
        result = tt.run_in_terminal(workdir.path, columns=columns, rows=rows,
                                    typed=scenario.typed,
                                    stdout_path=stdout_path,
                                    extra_env=extra_env)
        outcome = Outcome(scenario, result,
                          tt.load_picture(scenario.fixture, **values))
        if stdout_path:
            with open(stdout_path, "rb") as f:
                outcome.stdout_bytes = f.read()
        return outcome
    finally:
        workdir.cleanup()


# A run that is still drawing when its first frame is seen: 32,767 records,
# 16 MiB of log, take a tenth of a second or more. The fixture is its
# complete picture.
LONG_RUN_RECORDS = 32767
LONG_RUN_FIXTURE = "complete_32767"


def title_shown(screen):
    return any("Tallyvane, Version" in row for row in screen.text_rows())


def start_long_run(test, columns, rows, hold=False):
    """Starts a run of many records and reads until its first frame shows.
    With `hold`, the terminal's output is then held, so that the run cannot
    end before the test has stopped it (session.stop() answers True), and
    goes on with session.resume()."""
    workdir = tt.WorkDir()
    test.addCleanup(workdir.cleanup)
    workdir.write(tt.TEMPLATE_NAME, tt.template_bytes())
    workdir.write(tt.INPUT_NAME, tt.random_log(LONG_RUN_RECORDS))
    session = tt.TerminalSession(workdir.path, columns=columns, rows=rows)
    session.workdir = workdir.path
    test.addCleanup(session.close)
    if not session.pump_until(title_shown):
        test.fail("the run ended before its first frame was seen")
    if hold:
        session.hold_output()
    return session
