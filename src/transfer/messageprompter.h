#pragma once
// The prompter of the manager: message boxes over a window.

#include "link/prompter.h"

#include <QPointer>
#include <QWidget>

class TMessagePrompter : public TPrompter {
public:
    explicit TMessagePrompter(QWidget *parent) : FParent(parent) {}
    void Information(const QString &text) override;
    void Error(const QString &text) override;
    void Warning(const QString &text) override;
    // Question icon, Yes and No, an empty title.
    bool Question(const QString &text) override;

private:
    QPointer<QWidget> FParent;
};
