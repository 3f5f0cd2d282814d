#include "base/dialoglook.h"

#include "base/errors.h"
#include "base/inifile.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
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

public:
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

    friend class TListLook;
};

const QString kWindowSection = QStringLiteral("Window");

// The dialog's size as it is to be remembered: its normal size when it is
// maximised.
QSize NormalSize(const QWidget *dialog)
{
    if ((dialog->isMaximized() || dialog->isFullScreen()) && dialog->normalGeometry().isValid())
        return dialog->normalGeometry().size();
    return dialog->size();
}

// The width a table needs for every column at its contents' width, with
// its headers, frame and vertical scroll bar.
int TableContentWidth(const QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    int width = 0;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c))
            width += std::max(header->sectionSizeHint(c), static_cast<const QAbstractItemView *>(table)->sizeHintForColumn(c));
    if (table->verticalHeader()->isVisible())
        width += table->verticalHeader()->sizeHint().width();
    return width + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
}

// Sizes a list dialog at its first showing, fits its tables' columns at
// every showing and remembers its size when it is hidden.
class TListLook : public QObject {
public:
    TListLook(QDialog *dialog, QString sizeKey, TIniFile settings)
        : QObject(dialog), FKey(std::move(sizeKey)), FSettings(std::move(settings))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            for (QTableView *table : dialog->findChildren<QTableView *>())
                table->resizeColumnsToContents();
            if (!FSized) {
                FSized = true;
                FShownSize = OpeningSize(dialog);
                dialog->resize(FShownSize);
            }
            TCentreOnParent::Centre(dialog);
        } else if (event->type() == QEvent::Hide && FSized && NormalSize(dialog) != FShownSize) {
            FShownSize = NormalSize(dialog);
            Remember(FShownSize);
        }
        return false;
    }

private:
    QSize OpeningSize(QWidget *dialog) const
    {
        // The main window, also for a dialog opened from another dialog.
        const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        while (owner && owner->parentWidget())
            owner = owner->parentWidget()->window();
        QRect screen = dialog->screen() ? dialog->screen()->availableGeometry() : QRect();
        if (screen.isEmpty())
            screen = QRect(0, 0, 1024, 768);
        const QSize room = screen.size() - QSize(40, 60);  // the frame and title bar
        const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
        const QSize remembered = RememberedDialogSize(FSettings, FKey);
        if (remembered.isValid())
            return remembered.expandedTo(least).boundedTo(room);

        const QSize area = owner && owner->isVisible() ? owner->size() : screen.size();
        QSize size = (area * 2 / 3).expandedTo(dialog->sizeHint());
        for (const QTableView *table : dialog->findChildren<QTableView *>()) {
            const int more = TableContentWidth(table) - table->width();
            if (table->isVisibleTo(dialog) && more > 0)
                size.setWidth(std::max(size.width(), dialog->width() + more));
        }
        return size.boundedTo(room).expandedTo(least);
    }

    void Remember(const QSize &size) const
    {
        try {
            TIniFile ini = FSettings;
            ini.WriteString(kWindowSection, FKey, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        } catch (const EAppError &e) {
            // Only the dialog's size is lost; the user's work is not touched.
            qWarning("%s", qPrintable(e.Message()));
        }
    }

    QString FKey;
    TIniFile FSettings;
    bool FSized = false;
    QSize FShownSize;  // the size it opened at, or was last remembered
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

void SetListDialogLook(QDialog *dialog, const QString &sizeKey, const TIniFile &settings)
{
    dialog->setWindowFlags(kDialogFlags | Qt::WindowMaximizeButtonHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setSizeGripEnabled(true);
    dialog->installEventFilter(new TListLook(dialog, sizeKey, settings));
}

QSize RememberedDialogSize(const TIniFile &settings, const QString &sizeKey)
{
    const QStringList parts =
        settings.ReadString(kWindowSection, sizeKey, QString()).split(QLatin1Char('x'));
    bool wideOk = false, highOk = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].trimmed().toInt(&wideOk), parts[1].trimmed().toInt(&highOk))
                                         : QSize();
    return wideOk && highOk && size.width() > 0 && size.height() > 0 ? size : QSize();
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
