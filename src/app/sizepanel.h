#pragma once
// The main window's report panel: a bar that stays, a body that opens and
// closes.

#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

// A panel at the bottom of the item area that opens and closes with its hot
// spot; open, it can be sized with the splitter above it.
class TSizePanel : public QWidget {
    Q_OBJECT
public:
    explicit TSizePanel(QWidget *parent = nullptr);
    bool IsOpen() const;
    void SetOpen(bool open);
    QStackedWidget *Pages() const { return FPages; }
    QLabel *Caption() const { return FCaption; }
    QToolButton *HotSpot() const { return FHotSpot; }

signals:
    void OpenChanged(bool open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *FHotSpot;
    QLabel *FCaption;
    QWidget *FBody;
    QStackedWidget *FPages;
};
