#pragma once

#include <QString>

// One student of table xy. The password is held here in the clear; the store protects it on
// every write and opens it on every read.
struct StudentRecord {
    QString name;      // 学员姓名, the key
    QString loginUrl;  // 学习网址
    QString account;   // 学员帐号
    QString password;  // 学员密码
    int minutesPerCourse = 600; // 每科学习时间
};
