/*
 * Implements a collapsible panel: a bar with a hot spot and a caption that always shows, and a
 * body holding the page stack. A click on the hot spot or a mouse release on the caption toggles
 * SetOpen. SetOpen hides or shows the body, flips the arrow, limits the height and emits
 * OpenChanged. The panel starts closed.
 */
#include "app/sizepanel.h"

#include "app/apptexts.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TSizePanel::TSizePanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar stays visible when the panel is closed: the hot spot and the
    // panel's caption; a click on either opens or closes the panel.
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlOwnBar"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 1, 4, 1);
    FHotSpot = new QToolButton(bar);
    FHotSpot->setObjectName(QStringLiteral("pnlOwnHotSpot"));
    FHotSpot->setAutoRaise(true);
    FHotSpot->setToolTip(AppTexts.ReportPanelHint);
    FCaption = new QLabel(bar);
    // A QLabel has no click signal, so the panel filters the caption's events and catches the
    // release itself.
    FCaption->installEventFilter(this);
    barLayout->addWidget(FHotSpot);
    barLayout->addWidget(FCaption);
    barLayout->addStretch(1);
    layout->addWidget(bar);
    FBody = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(FBody);
    bodyLayout->setContentsMargins(2, 2, 2, 2);
    FPages = new QStackedWidget(FBody);
    bodyLayout->addWidget(FPages, 1);
    layout->addWidget(FBody, 1);
    connect(FHotSpot, &QToolButton::clicked, this, [this] { SetOpen(!IsOpen()); });
    SetOpen(false);
}

bool TSizePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FCaption && event->type() == QEvent::MouseButtonRelease) {
        SetOpen(!IsOpen());
        // Returning true consumes the release, so the label does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// isHidden rather than isVisible, so the answer holds even before the panel is first shown.
bool TSizePanel::IsOpen() const { return !FBody->isHidden(); }

void TSizePanel::SetOpen(bool open)
{
    FBody->setHidden(!open);
    FHotSpot->setArrowType(open ? Qt::DownArrow : Qt::UpArrow);
    // Item 0 is the bar, since it was added first. A closed panel is capped at the bar's height,
    // so the splitter cannot give it any extra room.
    setMaximumHeight(open ? QWIDGETSIZE_MAX : layout()->itemAt(0)->sizeHint().height());
    emit OpenChanged(open);
}
