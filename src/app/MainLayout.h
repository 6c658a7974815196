#pragma once

#include <QString>

class AnchoredPanel;
class LanePanel;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;
class StatusLine;
class StudyPanel;

// The controls of the main window at their designed places. Names follow the window's design:
// pnl1 holds pnl3 and the floating study panel; pnl3 holds the two tool strips, the tab set, the
// study lanes (shown only while there are lanes) and the status bar.
struct MainLayout {
    QFrame *pnl1 = nullptr;
    QFrame *pnl3 = nullptr;

    AnchoredPanel *pnl4 = nullptr;
    QLabel *lbledit_urlLabel = nullptr;
    QLineEdit *lbledit_url = nullptr;
    QPushButton *Btn_ref = nullptr;
    QPushButton *Btn_sethome = nullptr;

    AnchoredPanel *Pnl5 = nullptr;
    QPushButton *Button10 = nullptr; // 前进
    QPushButton *Button11 = nullptr; // 后退
    QPushButton *Button12 = nullptr; // 刷新
    QPushButton *Button13 = nullptr; // 停止
    QPushButton *Button1 = nullptr;  // separator
    QPushButton *Btn_xygn = nullptr;
    QPushButton *Btn_onelog = nullptr;
    QPushButton *Btn_cdfk = nullptr;
    QPushButton *Btn_pdgj = nullptr;
    QPushButton *Btn_tzgj = nullptr; // 停止挂机
    QLabel *Label2 = nullptr;
    QLabel *lbl_username = nullptr;
    QPushButton *Button2 = nullptr;  // separator
    QPushButton *Btn_useSM = nullptr;
    QPushButton *Btn_settings = nullptr;
    QPushButton *Btn_yxjl = nullptr; // 运行记录
    QPushButton *Btn_myhome = nullptr;
    QPushButton *BitBtn1 = nullptr;

    QTabWidget *pgc1 = nullptr;
    // Below the tab set, where nothing floats over it (the study panel and the notices float at
    // the top of the tabs).
    LanePanel *pnl_lanes = nullptr;
    StatusLine *StatusBar1 = nullptr;
    QPushButton *closexx = nullptr;

    StudyPanel *pnl_ts = nullptr;

    static constexpr int kTabWidth = 240;

    // Builds every control inside window.
    void build(QWidget *window);
};
