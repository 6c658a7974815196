#include "app/MainLayout.h"

#include "app/AnchoredPanel.h"
#include "app/LanePanel.h"
#include "app/StatusLine.h"
#include "browser/SongFont.h"
#include "study/StudyPanel.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace {

// The designed client width of the window; right anchors keep their distance to it.
constexpr int kDesignedWidth = 874;

QPushButton *button(const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QLatin1String(name));
    // With auto-default on, a button inside a dialog can be pressed by Enter from another field;
    // off, it answers only to itself.
    b->setAutoDefault(false);
    return b;
}

AnchoredPanel *toolStrip(const char *name, int height)
{
    auto *panel = new AnchoredPanel(kDesignedWidth);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    // The fixed height lets the column in pnl3 widen a strip but not stretch it downwards.
    panel->setFixedHeight(height);
    return panel;
}

} // namespace

void MainLayout::build(QWidget *window)
{
    window->setFont(songFont(12));

    pnl1 = new QFrame(window);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto *windowLayout = new QVBoxLayout(window);
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(pnl1);

    pnl3 = new QFrame(pnl1);
    pnl3->setObjectName(QStringLiteral("pnl3"));
    auto *pnl1Layout = new QVBoxLayout(pnl1);
    pnl1Layout->setContentsMargins(0, 0, 0, 0);
    pnl1Layout->addWidget(pnl3);

    // Address row.
    pnl4 = toolStrip("pnl4", 31);
    lbledit_urlLabel = new QLabel(QStringLiteral("地址栏："));
    lbledit_urlLabel->setObjectName(QStringLiteral("lbledit_urlLabel"));
    lbledit_urlLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbledit_url = new QLineEdit;
    lbledit_url->setObjectName(QStringLiteral("lbledit_url"));
    // An address is never cut: the engine takes addresses of up to 2 MiB, far past the field's
    // default of 32,767 characters, and a cut one would be stored as the home page.
    lbledit_url->setMaxLength(std::numeric_limits<int>::max());
    lbledit_urlLabel->setBuddy(lbledit_url);
    Btn_ref = button("Btn_ref", QStringLiteral("转到"));
    Btn_sethome = button("Btn_sethome", QStringLiteral("设为软件主页"));
    pnl4->place(lbledit_urlLabel, QRect(0, 5, 54, 20));
    pnl4->place(lbledit_url, QRect(56, 5, 678, 20), AnchoredPanel::LeftRight);
    pnl4->place(Btn_ref, QRect(740, 3, 37, 25), AnchoredPanel::Right);
    pnl4->place(Btn_sethome, QRect(783, 3, 87, 25), AnchoredPanel::Right);

    // Tool row.
    Pnl5 = toolStrip("Pnl5", 33);
    Button10 = button("Button10", QStringLiteral("前进"));
    Button11 = button("Button11", QStringLiteral("后退"));
    Button12 = button("Button12", QStringLiteral("刷新"));
    Button13 = button("Button13", QStringLiteral("停止"));
    Button1 = button("Button1", QStringLiteral("｜"));
    Btn_xygn = button("Btn_xygn", QStringLiteral("学员管理"));
    Btn_onelog = button("Btn_onelog", QStringLiteral("一键登陆"));
    Btn_cdfk = button("Btn_cdfk", QStringLiteral("自动换课"));
    Btn_pdgj = button("Btn_pdgj", QStringLiteral("排队挂机"));
    Btn_tzgj = button("Btn_tzgj", QStringLiteral("停止挂机"));
    Btn_tzgj->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("当前学员："));
    Label2->setObjectName(QStringLiteral("Label2"));
    lbl_username = new QLabel(QString(13, QLatin1Char(' ')));
    lbl_username->setObjectName(QStringLiteral("lbl_username"));
    lbl_username->setFont(songFont(14));
    lbl_username->setAutoFillBackground(true);
    {
        QPalette pal = lbl_username->palette();
        pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
        pal.setColor(QPalette::Window, QColor(166, 202, 240)); // sky blue
        lbl_username->setPalette(pal);
    }
    Button2 = button("Button2", QStringLiteral("｜"));
    Btn_useSM = button("Btn_useSM", QStringLiteral("如何使用"));
    Btn_settings = button("Btn_settings", QStringLiteral("设置"));
    Btn_yxjl = button("Btn_yxjl", QStringLiteral("运行记录"));
    Btn_myhome = button("Btn_myhome", QStringLiteral("作者主页"));
    BitBtn1 = button("BitBtn1", QStringLiteral("测试"));
    struct Spot {
        QWidget *w;
        int left;
        int width;
    };
    const Spot spots[] = {
        {Button10, 7, 35}, {Button11, 49, 35}, {Button12, 91, 35}, {Button13, 131, 35},
        {Button1, 175, 7}, {Btn_xygn, 189, 69}, {Btn_onelog, 260, 69}, {Btn_cdfk, 333, 69},
        {Btn_pdgj, 406, 69}, {Btn_tzgj, 479, 69}, {Button2, 730, 7}, {Btn_useSM, 748, 69},
        {Btn_settings, 823, 69}, {Btn_yxjl, 898, 69}, {Btn_myhome, 973, 69}, {BitBtn1, 1053, 69},
    };
    for (const Spot &s : spots)
        Pnl5->place(s.w, QRect(s.left, 4, s.width, 25));
    Pnl5->place(Label2, QRect(559, 9, 67, 14));
    Pnl5->place(lbl_username, QRect(632, 8, 86, 17));
    BitBtn1->setVisible(false);

    // Tab set with fixed-width headers.
    pgc1 = new QTabWidget;
    pgc1->setObjectName(QStringLiteral("pgc1"));
    pgc1->setDocumentMode(true);
    pgc1->tabBar()->setExpanding(false);
    pgc1->tabBar()->setElideMode(Qt::ElideNone);
    pgc1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; height: 20px; }").arg(kTabWidth));

    pnl_lanes = new LanePanel;
    StatusBar1 = new StatusLine;

    auto *pnl3Layout = new QVBoxLayout(pnl3);
    pnl3Layout->setContentsMargins(0, 0, 0, 0);
    pnl3Layout->setSpacing(0);
    pnl3Layout->addWidget(pnl4);
    pnl3Layout->addWidget(Pnl5);
    pnl3Layout->addWidget(pgc1, 1);
    pnl3Layout->addWidget(pnl_lanes);
    pnl3Layout->addWidget(StatusBar1);

    // The "X" floats over the right end of the second tab header.
    closexx = button("closexx", QStringLiteral("X"));
    closexx->setParent(pnl3);
    closexx->setFixedSize(19, 20);
    closexx->setToolTip(QStringLiteral("关闭第二页面"));
    {
        QFont f;
        f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
        f.setPixelSize(13);
        closexx->setFont(f);
    }
    closexx->hide();

    // The floating study panel, above pnl3.
    pnl_ts = new StudyPanel(pnl1);
    pnl_ts->hide();
    pnl_ts->raise();
}
