#!/usr/bin/env python3
"""Writes run reports for bench/summary_scale.sh, as `dbupgrade run --report`
writes them after a package of 20,000 entries (61 MB).

  make_summary_reports.py small DIR COUNT   COUNT reports of format 2 (a few KB each)
  make_summary_reports.py large DIR COUNT [MB]
                                            COUNT reports of format 1 of about MB
                                            megabytes each (default 70): every
                                            statement's text, every check

Stores are named store-0001, store-0002, ...; their statuses cycle through a
fixed mix (mostly done, some to retry, some needing a person), so that every
kind of summary line is read.
"""
import hashlib
import json
import os
import sys

ENTRIES = 20000
CHECKS = 1391
STATUSES = [0] * 16 + [2, 4, 5, 8]
MESSAGES_DONE = [{"title": "提示", "text": "存储过程重建成功"}, {"title": "Corvane商业管理软件", "text": "更新成功！"}]


def header(store, number, status):
    return {
        "tool": "dbupgrade",
        "version": "2021.6.15",
        "server": "10.%d.%d.5,1433" % (number // 250, number % 250),
        "database": "pos",
        "dry_run": False,
        "started": "2026-12-13T14:%02d:%02d+08:00" % (number // 60 % 60, number % 60),
        "ended": "2026-12-13T14:%02d:%02d+08:00" % ((number + 1) // 60 % 60, (number + 1) % 60),
        "marker_before": "20151227",
        "marker_after": "20170521",
    }


def messages_for(status):
    if status == 2:
        return [{"title": "Corvane商业管理软件",
                 "text": "不能连接到数据库！(错误信息：[FreeTDS][SQL Server]Unable to connect to data source)"}]
    if status == 4:
        return MESSAGES_DONE[:1] + [{"title": "Corvane商业管理软件",
                                     "text": "更新失败！(错误信息：[FreeTDS][SQL Server]Invalid column name 'qty_x'.)"}]
    if status == 5:
        return MESSAGES_DONE[:1] + [{"title": "Corvane商业管理软件",
                                     "text": "与数据库的连接已断开，升级没有完成，请重新运行本程序。(错误信息：08S01)"}]
    return list(MESSAGES_DONE)


def reason_for(status):
    return {0: "", 2: "could not connect to 10.0.0.5,1433: Unable to connect to data source",
            4: "entry pr_sale_10000_MS.sql failed: Invalid column name 'qty_x'.",
            5: "connection lost: 08S01", 8: "1 object missing: t_im_flow.sheet_item"}[status]


def create_text(i, size):
    body = "\tselect 门店编号, 商品编码, sum(数量) from t_sale_%d where flag = 'x' -- 统计\r\n" % i
    head = "create procedure pr_sale_%05d @store varchar(20)\r\nwith encryption\r\nas\r\nbegin\r\n" % i
    lines = max(1, (size - len(head)) // len(body.encode("utf-8")))
    return head + body * lines + "end\r\n"


def small_report(store, number):
    status = STATUSES[number % len(STATUSES)]
    report = header(store, number, status)
    report["format"] = 2
    report["package"] = {"path": "/srv/release/2021.6/db.dat", "size": 63963136,
                         "sha256": hashlib.sha256(b"db.dat").hexdigest(), "entries": ENTRIES}
    report["counts"] = {
        "catalogue": [{"step": step, "sent": 40, "ok": 40, "failed": 0} for step in ("20151227", "20170521")],
        "scripts": {"sent": 12, "ok": 12, "failed": 0},
        "entries": {"sent": ENTRIES, "installed": ENTRIES - (status == 4), "failed": int(status == 4),
                    "rejected": 0, "not sent": 0},
        "verify": {"sent": 11, "present": CHECKS - (status == 8), "missing": int(status == 8), "not checked": 0},
    }
    failed = []
    if status == 4:
        failed.append({"phase": "entries", "entry": "pr_sale_10000_MS.sql", "kind": "exec",
                       "text": create_text(10000, 3000), "outcome": "failed",
                       "error": "[FreeTDS][SQL Server]Invalid column name 'qty_x'."})
    report["failed_statements"] = failed
    report["entries"] = [{"name": "pr_sale_10000_MS.sql", "outcome": "failed",
                          "error": "[FreeTDS][SQL Server]Invalid column name 'qty_x'."}] if status == 4 else []
    report["scripts"] = []
    report["messages"] = messages_for(status)
    report["checks"] = [{"expected": "t_im_flow.sheet_item", "made_by": "20170521",
                         "verdict": "missing"}] if status == 8 else []
    if status == 2:
        report["checks"] = None
        report["marker_before"] = report["marker_after"] = None
    report["exit_status"] = status
    report["reason"] = reason_for(status)
    return json.dumps(report, ensure_ascii=False, indent=2) + "\n"


def statement(kind, text, outcome="ok"):
    return json.dumps({"kind": kind, "outcome": outcome, "text": text}, ensure_ascii=False)


# The statements array is the bulk: every entry's drop and create, every
# verify query. Written once, shared by every large report.
def statements_text(megabytes):
    create_size = max(200, (megabytes * 1048576) // ENTRIES - 320)
    parts = [statement("connect", "")]
    for i in range(1, ENTRIES + 1):
        parts.append(statement("exec", "drop procedure pr_sale_%05d" % i))
        parts.append(statement("exec", create_text(i, create_size)))
    for i in range(CHECKS):
        parts.append(statement("query", "select case when object_id(N'p_%d') is null then 0 else 1 end" % i))
    return "[\n    " + ",\n    ".join(parts) + "\n  ]"


def large_report(store, number, statements):
    status = STATUSES[number % len(STATUSES)]
    first = json.dumps(header(store, number, status), ensure_ascii=False, indent=2)
    entries = [{"name": "pr_sale_%05d_MS.sql" % i, "outcome": "installed"} for i in range(1, ENTRIES + 1)]
    checks = [{"expected": "p_%d" % i, "made_by": "db.dat", "verdict": "present"} for i in range(CHECKS)]
    if status == 8:
        checks[7]["verdict"] = "missing"
    tail = {"scripts": [], "entries": entries, "messages": messages_for(status), "checks": checks,
            "exit_status": status}
    rest = json.dumps(tail, ensure_ascii=False, indent=2)
    return first[:-2] + ',\n  "statements": ' + statements + ",\n" + rest[2:] + "\n"


def main():
    kind, directory, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    os.makedirs(directory, exist_ok=True)
    statements = statements_text(int(sys.argv[4]) if len(sys.argv) > 4 else 70) if kind == "large" else None
    for number in range(1, count + 1):
        store = "store-%04d" % number
        text = small_report(store, number) if kind == "small" else large_report(store, number, statements)
        with open(os.path.join(directory, store + ".json"), "w", encoding="utf-8") as out:
            out.write(text)


main()
