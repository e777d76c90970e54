#!/usr/bin/python3
"""The reference of book_benchmark: plain sqlite3 and psql doing the same
inserts into the same tables (made by bentcalc-cli), timed whole, process
start included. The statements are written out as SQL text here: fixed test
data, nothing a user typed.
    bench/book_reference.py BENTCALC_CLI [POSTGRES_CONNECTION_FILE]
"""
import os
import subprocess
import sys
import tempfile
import time

NOW = "2026-12-17T08:00:00Z"


def import_sql(order_id, positions, quantity, first_id, pg):
    override = " OVERRIDING SYSTEM VALUE" if pg else ""
    lines = ["BEGIN;"]
    pane = first_id * 100
    for i in range(1, positions + 1):
        pid = first_id + i
        lines.append(
            "INSERT INTO positions (id, order_id, seq, mark, shape_kind, first_name, first_text, "
            "second_name, second_text, glass, quantity, version, changed_at, changed_by)"
            f"{override} VALUES ({pid}, {order_id}, {i}, 'W{i}', 'pair', 'arc', '{800 + i % 400}', "
            f"'height', '150', '6+1.52+6', {quantity}, 1, '{NOW}', 'bench');")
        for piece in range(1, quantity + 1):
            pane += 1
            lines.append(
                "INSERT INTO panes (id, code, position_id, piece, status, version, changed_at, "
                f"changed_by){override} VALUES ({pane}, 'R{order_id}-{i:02d}-{piece}', {pid}, "
                f"{piece}, 'planned', 1, '{NOW}', 'bench');")
        lines.append(
            "INSERT INTO events (at, by_user, entity, entity_key, action, after_value) VALUES "
            f"('{NOW}', 'bench', 'position', 'R{order_id}/W{i}', 'add', 'mark=W{i}');")
    lines.append("COMMIT;")
    return "\n".join(lines) + "\n"


def inspections_sql(first_pane, count):
    record = "r" * 2000
    lines = []
    for k in range(count):
        pane = first_pane + k
        lines += [
            "BEGIN;",
            f"UPDATE panes SET status = 'passed', verdict = 'pass', version = version + 1, "
            f"changed_at = '{NOW}', changed_by = 'bench' WHERE id = {pane} AND version = 1;",
            "INSERT INTO inspections (pane_id, verdict, inspector, inspected_at, record) VALUES "
            f"({pane}, 'pass', 'chen', '{NOW}', '{record}');",
            "INSERT INTO events (at, by_user, entity, entity_key, action, before_value, "
            f"after_value) VALUES ('{NOW}', 'bench', 'pane', 'p{pane}', 'inspect', 'bent', "
            "'passed');",
            "COMMIT;",
        ]
    return "\n".join(lines) + "\n"


LISTING = ("SELECT p.seq, pa.code, pa.piece, pa.status, pa.verdict, pa.version FROM panes pa "
           "JOIN positions p ON pa.position_id = p.id WHERE p.order_id = {} "
           "ORDER BY p.seq, pa.piece;\n")


def timed(command, sql, env=None):
    start = time.perf_counter()
    subprocess.run(command, input=sql.encode(), stdout=subprocess.DEVNULL, check=True, env=env)
    return (time.perf_counter() - start) * 1000


def run(name, cli, book, shell, env, pg):
    for number in ("R1", "R2", "R3"):
        subprocess.run([cli, "book", "order", "add", number, "--customer", "Acme", "--book", book,
                        "--user", "bench"], check=True, stdout=subprocess.DEVNULL, env=env)
    prefix = "" if pg else "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;\n"
    figures = {
        "import 1,000 positions": timed(shell, prefix + import_sql(1, 1000, 2, 0, pg), env),
    }
    subprocess.run(shell, input=(prefix + import_sql(2, 1000, 10, 10000, pg)).encode(),
                   stdout=subprocess.DEVNULL, check=True, env=env)
    figures["list an order of 10,000 panes"] = timed(shell, prefix + LISTING.format(2), env)
    figures["store 1,000 inspections"] = timed(shell, prefix + inspections_sql(1000001, 1000), env)
    for what, ms in figures.items():
        print(f"{name:10} {what:32} {ms:8.1f} ms")


def main():
    cli = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        book = os.path.join(tmp, "book.sqlite")
        run("sqlite3", cli, book, ["sqlite3", "-batch", book], None, False)
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            url, passfile = f.read().split("\n")[:2]
        env = dict(os.environ, PGPASSFILE=passfile, PGOPTIONS="-c client_min_messages=warning")
        schema = "reference_%d" % os.getpid()
        subprocess.run(["psql", "-q", "-w", url, "-c", f"CREATE SCHEMA {schema}"], check=True,
                       env=env, stdout=subprocess.DEVNULL)
        book = url + "&options=-csearch_path%3D" + schema
        try:
            run("psql", cli, book, ["psql", "-q", "-w", "-v", "ON_ERROR_STOP=1", book], env, True)
        finally:
            subprocess.run(["psql", "-q", "-w", url, "-c", f"DROP SCHEMA {schema} CASCADE"],
                           env=env, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
