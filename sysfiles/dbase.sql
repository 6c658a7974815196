-- The database that ships beside the program. The build turns this script into sysfiles/dbase.kvq
-- once and never overwrites an existing file.

-- Students. The name is the key: the store refuses a second row with the same name.
-- The password column holds protected values; the program never writes a password in the clear.
CREATE TABLE xy (
    "学员姓名"     TEXT NOT NULL PRIMARY KEY,
    "学习网址"     TEXT NOT NULL,
    "学员帐号"     TEXT NOT NULL,
    "学员密码"     TEXT NOT NULL DEFAULT '',
    "每科学习时间" INTEGER NOT NULL DEFAULT 600
);

-- Settings, one record per row, read in rowid order. The seventh row's value5 is the home page.
CREATE TABLE sysset (
    id     INTEGER PRIMARY KEY,
    name   TEXT NOT NULL,
    value1 TEXT NOT NULL DEFAULT '',
    value2 TEXT NOT NULL DEFAULT '',
    value3 TEXT NOT NULL DEFAULT '',
    value4 TEXT NOT NULL DEFAULT '',
    value5 TEXT NOT NULL DEFAULT ''
);

INSERT INTO sysset (id, name, value1) VALUES (1, 'softflag', '1');
INSERT INTO sysset (id, name, value1) VALUES (2, 'version', 'V2014-01-1');
INSERT INTO sysset (id, name) VALUES (3, 'reserved3');
INSERT INTO sysset (id, name) VALUES (4, 'reserved4');
INSERT INTO sysset (id, name) VALUES (5, 'reserved5');
INSERT INTO sysset (id, name) VALUES (6, 'reserved6');
INSERT INTO sysset (id, name, value5) VALUES (7, 'homepage', 'http://www.varnelle.cn/');

-- The automatic run while it is on, so that it can go on after a crash or a power cut: one row at
-- most. The student by name only (the password stays in xy); courses is a JSON array of
-- {"name", "state"} with state waiting, open or finished; updatedAt in milliseconds since 1970
-- (UTC). The program adds the table to an older database when it opens it.
CREATE TABLE IF NOT EXISTS keptrun (
    id            INTEGER PRIMARY KEY CHECK (id = 1),
    student       TEXT NOT NULL,
    courseListUrl TEXT NOT NULL,
    finishAction  INTEGER NOT NULL,
    courses       TEXT NOT NULL,
    active        INTEGER NOT NULL,
    updatedAt     INTEGER NOT NULL
);
