"""check-grid-accessibility.py HOST

Reads content grids as a screen reader does, through the accessibility bus: HOST (the grid
accessibility host) shows a grid and Qt's own table view over the same data, for a table far
longer than the window and for a small one, on a SQLite file made here. The grid must report
the whole result's counts, titles and any cell's value as a separate SELECT reads them, answer
child for child as the table view does, and report its current cell's focus and selection
where the table view reports its own.

Runs on a display with an accessibility bus to be had from the session bus (the test runs it
under the window-manager wrapper and dbus-run-session). Every wait polls against a deadline;
the host is ended whatever happens. Exits 0 when everything holds, 1 with the failures listed.
"""

import contextlib
import os
import select
import sqlite3
import subprocess
import sys
import tempfile
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BIG_ROWS = 100_000
TABLES = ("big", "small")
# A cold start under sanitizers on a busy machine: loading, showing and the bus's start-up.
START_SECONDS = 60
EVENT_SECONDS = 15

FIXTURE = f"""
create table big(id integer primary key, name text, amount integer);
insert into big with recursive n(i) as (select 1 union all select i + 1 from n where i < {BIG_ROWS})
  select i, 'row ' || i, i * 10 from n;
create table small(id integer primary key, title text, note text);
insert into small values (1, 'one', 'first'), (2, 'two', null), (3, 'три', ''), (4, 'four', 'x');
"""

failures = []


def check(holds, message):
    if not holds:
        failures.append(message)
    return holds


def wait_for(what, probe, seconds):
    """Polls probe until it returns something true; fails the run with what after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        GLib.MainContext.default().iteration(False)
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise TimeoutError(f"gave up after {seconds} s waiting for {what}")
        time.sleep(0.05)


class Host:
    """The host process: started on the fixture, ended by closing its input."""

    def __init__(self, program, database):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.process = subprocess.Popen([program, database, *TABLES], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def wait_ready(self):
        out = self.process.stdout
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"the host ended before it was ready (status {self.process.returncode})")
            readable, _, _ = select.select([out], [], [], 0.2)
            if readable and out.readline().strip() == b"ready":
                return
        raise TimeoutError(f"the host was not ready after {START_SECONDS} s")

    def end(self):
        """Ends the host; its exit status, which a leak check of a sanitized build sets."""
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
                failures.append("the host did not quit when its input closed; killed")
        return self.process.returncode


def application(pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def tables_of(app, names):
    """The host's tables by name once all of names are there; a table's own children are not
    walked (there are hundreds of thousands)."""
    found = {}
    pending = [app]
    while pending:
        node = pending.pop()
        if node.get_role() == Atspi.Role.TABLE:
            found[node.get_name()] = node
            continue
        pending.extend(c for c in (node.get_child_at_index(i) for i in range(node.get_child_count())) if c)
    return found if all(name in found for name in names) else None


def text(value):
    return "" if value is None else str(value)


def read_tables(database):
    """Each table's column names and rows, by a connection of this script's own."""
    with contextlib.closing(sqlite3.connect(database)) as db:
        result = {}
        for table in TABLES:
            cursor = db.execute(f"select * from {table} order by id")
            rows = [tuple(text(v) for v in row) for row in cursor]
            result[table] = ([d[0] for d in cursor.description], rows)
        return result


def actions(node):
    if "Action" not in node.get_interfaces():
        return []
    # The bindings offer an action's name only under its old, deprecated name.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        return [node.get_action_name(i) for i in range(node.get_n_actions())]


def describe(table, child):
    """What a reader hears of one child: role, name, where it says it sits and what it offers."""
    node = table.get_child_at_index(child)
    if node is None:
        return None
    return (node.get_role_name(), node.get_name(), node.get_index_in_parent(), actions(node))


def check_counts_and_titles(name, grid, view, columns, rows):
    check(grid.get_n_rows() == len(rows), f"{name} grid: {grid.get_n_rows()} rows reported, the result has {len(rows)}")
    check(grid.get_n_columns() == len(columns),
          f"{name} grid: {grid.get_n_columns()} columns reported, the result has {len(columns)}")
    for attribute in ("get_n_rows", "get_n_columns", "get_child_count"):
        mine, theirs = getattr(grid, attribute)(), getattr(view, attribute)()
        check(mine == theirs, f"{name}: {attribute} is {mine} on the grid, {theirs} on the table view")
    for column, title in enumerate(columns):
        header = grid.get_column_header(column)
        check(header is not None and header.get_name() == title,
              f"{name} grid: column {column}'s header reads {header and header.get_name()!r}, not {title!r}")
        check(grid.get_column_description(column) == title,
              f"{name} grid: column {column}'s description is {grid.get_column_description(column)!r}, not {title!r}")


def check_cells(name, grid, view, rows, wanted):
    """The cells at (row, column) read the SELECT's values, at the same child as the view's."""
    for row, column in wanted:
        cell = grid.get_accessible_at(row, column)
        value = rows[row][column]
        if not check(cell is not None, f"{name} grid: no cell at ({row}, {column})"):
            continue
        check(cell.get_name() == value, f"{name} grid: cell ({row}, {column}) reads {cell.get_name()!r}, not {value!r}")
        index = grid.get_index_at(row, column)
        theirs = view.get_index_at(row, column)
        check(index == theirs, f"{name}: cell ({row}, {column}) is child {index} of the grid, {theirs} of the view")
        check((grid.get_row_at_index(index), grid.get_column_at_index(index)) == (row, column),
              f"{name} grid: child {index} says it is cell ({grid.get_row_at_index(index)}, "
              f"{grid.get_column_at_index(index)}), not ({row}, {column})")
        check(cell.get_index_in_parent() == index,
              f"{name} grid: cell ({row}, {column}) says it is child {cell.get_index_in_parent()}, not {index}")
        # The row's title sits just before the row's first cell.
        for child in (index, index - column - 1):
            mine, theirs = describe(grid, child), describe(view, child)
            check(mine == theirs, f"{name}: child {child} is {mine} on the grid, {theirs} on the table view")


def check_every_child(name, grid, view):
    for child in range(view.get_child_count()):
        mine, theirs = describe(grid, child), describe(view, child)
        check(mine == theirs, f"{name}: child {child} is {mine} on the grid, {theirs} on the table view")


class CellWatch:
    """What the tables said of their cells: which took the focus, and which were (de)selected."""

    def __init__(self):
        self.heard = []
        self.listener = Atspi.EventListener.new(self.hear)
        for kind in ("focused", "selected"):
            self.listener.register(f"object:state-changed:{kind}")

    def hear(self, event):
        source = event.source
        if source is None or source.get_role() != Atspi.Role.TABLE_CELL:
            return
        table = source.get_parent()
        index = source.get_index_in_parent()
        cell = (table.get_row_at_index(index), table.get_column_at_index(index))
        self.heard.append((event.type.rsplit(":", 1)[-1], table.get_name(), cell, event.detail1))

    def last(self, kind, table, cell=None):
        """The last report of kind on a cell of table (on that cell if given): (cell, on)."""
        for heard, name, where, on in reversed(self.heard):
            if heard == kind and name == table.get_name() and cell in (None, where):
                return where, on
        return None


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, timeout=20)


def click(cell):
    extents = cell.get_extents(Atspi.CoordType.SCREEN)
    xdotool("mousemove", "--sync", str(extents.x + extents.width // 2), str(extents.y + extents.height // 2),
            "click", "1")


def check_current(watch, name, table, act, cell, selected):
    """Acts, then waits until cell of table reports it took the focus; its selection is reported
    as selected says, and the cell's own states say the same."""
    watch.heard.clear()
    act()
    try:
        wait_for(f"{name} to report cell {cell} focused",
                 lambda: watch.last("focused", table) == (cell, 1), EVENT_SECONDS)
    except TimeoutError as error:
        failures.append(f"{error}; the last focus report was {watch.last('focused', table)}")
        return False
    if selected:
        try:
            wait_for(f"{name} to report cell {cell} selected",
                     lambda: watch.last("selected", table, cell) == (cell, 1), EVENT_SECONDS)
        except TimeoutError as error:
            failures.append(f"{error}; the last selection report on it was {watch.last('selected', table, cell)}")
    states = table.get_accessible_at(*cell).get_state_set()
    check(states.contains(Atspi.StateType.FOCUSED), f"{name}: the current cell {cell} does not say it is focused")
    check(states.contains(Atspi.StateType.SELECTED) == selected,
          f"{name}: the current cell {cell} says it is {'not ' if selected else ''}selected")
    return True


def check_focus(tables, data):
    """Clicking a cell and Ctrl+End: the current cell is reported as the view reports its own.
    Ctrl+End moves a table view's current cell without selecting it; the grid selects its
    current cell wherever it goes."""
    watch = CellWatch()
    for name in ("small grid", "small view"):
        table = tables[name]
        check_current(watch, name, table, lambda: click(table.get_accessible_at(1, 1)), (1, 1), True)
    last = (BIG_ROWS - 1, len(data["big"][0]) - 1)
    for name in ("big grid", "big view"):
        table = tables[name]
        check_current(watch, name, table, lambda: click(table.get_accessible_at(2, 1)), (2, 1), True)
        if check_current(watch, name, table, lambda: xdotool("key", "ctrl+End"), last, name == "big grid"):
            check(table.get_accessible_at(*last).get_name() == data["big"][1][-1][-1],
                  f"{name}: the last cell does not read the last row's value")
            check(not table.get_accessible_at(2, 1).get_state_set().contains(Atspi.StateType.FOCUSED),
                  f"{name}: cell (2, 1) still says it has the focus")


def check_toggle(tables):
    """A cell far down toggled by its action is selected, and says so, as the view's cell does."""
    watch = CellWatch()
    cell = (BIG_ROWS * 3 // 5, 1)
    for name in ("big grid", "big view"):
        table = tables[name]
        node = table.get_accessible_at(*cell)
        if not check("Toggle" in actions(node), f"{name}: cell {cell} offers no toggle, only {actions(node)}"):
            continue
        watch.heard.clear()
        node.do_action(actions(node).index("Toggle"))
        try:
            wait_for(f"{name} to report cell {cell} selected",
                     lambda: watch.last("selected", table, cell) == (cell, 1), EVENT_SECONDS)
        except TimeoutError as error:
            failures.append(f"{error}; the last selection report on it was {watch.last('selected', table, cell)}")
        check(table.is_selected(*cell), f"{name}: the table does not count toggled cell {cell} selected")
        check(node.get_state_set().contains(Atspi.StateType.SELECTED),
              f"{name}: toggled cell {cell} does not say it is selected")


def run(program, database):
    data = read_tables(database)
    host = Host(program, database)
    try:
        host.wait_ready()
        app = wait_for("the host on the accessibility bus", lambda: application(host.process.pid), START_SECONDS)
        app.set_cache_mask(Atspi.Cache.NONE)
        names = [f"{t} {kind}" for t in TABLES for kind in ("grid", "view")]
        tables = wait_for("the host's four tables", lambda: tables_of(app, names), START_SECONDS)
        for name in TABLES:
            columns, rows = data[name]
            grid, view = tables[f"{name} grid"], tables[f"{name} view"]
            check_counts_and_titles(name, grid, view, columns, rows)
            last = len(rows) - 1
            wanted = {(r, c) for r in (0, 1, last // 2, last - last // 10, last) for c in range(len(columns))}
            check_cells(name, grid, view, rows, sorted(wanted))
        check_every_child("small", tables["small grid"], tables["small view"])
        check_focus(tables, data)
        check_toggle(tables)
    finally:
        status = host.end()
    check(status == 0, f"the host exited with status {status}")


def main():
    if len(sys.argv) != 2:
        print("usage: check-grid-accessibility.py HOST", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as folder:
        database = os.path.join(folder, "grid.db")
        with contextlib.closing(sqlite3.connect(database)) as db:
            db.executescript(FIXTURE)
        try:
            run(sys.argv[1], database)
        except (TimeoutError, RuntimeError, GLib.Error) as error:
            failures.append(str(error))
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if not failures:
        print("grid accessibility: every check holds")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
