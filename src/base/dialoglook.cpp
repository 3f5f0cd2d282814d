#include "base/dialoglook.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QScreen>
#include <QSpacerItem>

namespace {

// Centres its dialog on the parent's window each time it is shown, after the
// layout has given the dialog its size.
class TCentreOnParent : public QObject {
public:
    TCentreOnParent(QObject *parent, bool fixSize) : QObject(parent), FFixSize(fixSize) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = static_cast<QWidget *>(watched);
            if (FFixSize) {
                // The layout decides the size (it may grow when a part is
                // shown); the user does not.
                if (dialog->layout())
                    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
                else
                    dialog->setFixedSize(dialog->size());
                FFixSize = false;
            }
            Centre(dialog);
        }
        return false;
    }

private:
    static void Centre(QWidget *dialog)
    {
        const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
        if (area.isEmpty() && dialog->screen())
            area = dialog->screen()->availableGeometry();
        if (area.isEmpty())
            return;
        QRect frame = dialog->frameGeometry();
        frame.moveCenter(area.center());
        dialog->move(frame.topLeft());
    }

    bool FFixSize;
};

constexpr Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

} // namespace

void SetDialogLook(QDialog *dialog, bool resizable)
{
    dialog->setWindowFlags(kDialogFlags);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->installEventFilter(new TCentreOnParent(dialog, !resizable));
}

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, parent, kDialogFlags);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.installEventFilter(new TCentreOnParent(&box, false));
    // The title bar is drawn by the window manager: leave room for the whole
    // title beside its buttons, or it is cut to "Infor...tion".
    const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(title) + 160;
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                      grid->rowCount(), 0, 1, grid->columnCount());
    return QMessageBox::StandardButton(box.exec());
}

void NameFormLabels(QWidget *dialog)
{
    for (QFormLayout *form : dialog->findChildren<QFormLayout *>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            QLayoutItem *labelItem = form->itemAt(row, QFormLayout::LabelRole);
            QLayoutItem *fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            auto *label = labelItem ? qobject_cast<QLabel *>(labelItem->widget()) : nullptr;
            if (!label || !label->objectName().isEmpty())
                continue;
            const QWidget *field = label->buddy();
            if (!field && fieldItem)
                field = fieldItem->widget();
            if (field && !field->objectName().isEmpty())
                label->setObjectName(field->objectName() + QLatin1String("Lbl"));
        }
    }
}
