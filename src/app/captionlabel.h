#pragma once
// The captions above the main window's item grids.

#include <QLabel>

// A centred caption with a raised look: teal text, aqua highlight, navy
// shadow, 16-point serif.
class TCaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TCaptionLabel(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
