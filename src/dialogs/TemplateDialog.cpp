// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TemplateDialog.h"

#include "dialogs/GraphicPaintDC.h"
#include "dialogs/QS_ListControl.h"
#include "report/Palette.h"
#include "support/StringTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTimerEvent>

namespace orva {

namespace {

// Buttons with these ids are wired to accept and reject in createControl.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
/// The height of one text line in vertical dialog units.
constexpr int kDialogUnitsPerLine = 8;

} // namespace

/// What the dialog's tool tip needs of the window system; the box is a tool-tip window.
class TemplateDialog::ToolTipHost final : public CToolTip::Host
{
public:
    explicit ToolTipHost(TemplateDialog &dialog)
        : m_dialog(dialog)
    { }

    // Creates the tool-tip label on the first call and reuses it afterwards, so each dialog holds
    // at most one; every call sets its text and rectangle, shows it and raises it above other
    // windows.
    void showBox(const QRect &rect, const QString &text) override
    {
        QLabel *box = m_dialog.m_toolTipBox;
        if (!box) {
            box = new QLabel(&m_dialog, Qt::ToolTip); // a child of the dialog, gone with it
            box->setAlignment(Qt::AlignCenter);
            box->setFrameStyle(QFrame::Box | QFrame::Plain);
            box->setAutoFillBackground(true);
            box->setForegroundRole(QPalette::ToolTipText);
            box->setBackgroundRole(QPalette::ToolTipBase);
            m_dialog.m_toolTipBox = box;
        }
        box->setText(text);
        box->setGeometry(rect);
        box->show();
        box->raise();
    }
    void hideBox() override
    {
        if (m_dialog.m_toolTipBox)
            m_dialog.m_toolTipBox->hide();
    }
    bool isActive() const override { return m_dialog.isActiveWindow(); }
    QRect ownerRect() const override
    {
        // The dialog's client area in screen coordinates, matching the global mouse points that
        // eventFilter passes on.
        return QRect(m_dialog.mapToGlobal(QPoint(0, 0)), m_dialog.size());
    }
    QRect desktopRect() const override
    {
        const QScreen *screen = m_dialog.screen();
        // Without a screen the box is kept within a fixed 1024 by 768 area.
        return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    }
    int charHeight() const override { return m_dialog.fontMetrics().height(); }
    int averageCharWidth() const override { return m_dialog.fontMetrics().averageCharWidth(); }

private:
    TemplateDialog &m_dialog;
};

/// A painted static: paints through the drawing surfaces with the painter its dialog sets.
class TemplateDialog::PaintArea final : public GraphicPaintDC
{
public:
    using GraphicPaintDC::GraphicPaintDC;

    void paint(DrawingSurface &surface) override
    {
        // With no painter set, this area paints nothing over its surface.
        if (painter)
            painter(surface);
    }

    std::function<void(DrawingSurface &)> painter;
};

TemplateDialog::TemplateDialog(const DialogTemplate &dialogTemplate,
                               const StringTable &strings,
                               QWidget *parent,
                               const QFont *font)
    : QDialog(parent)
    , m_template(dialogTemplate)
    , m_strings(strings)
    , m_units(1, 1)
{
    // The font is set before the units are measured, since every control rectangle and the fixed
    // size are converted from dialog units with them.
    if (font)
        setFont(*font);
    m_units = DialogUnits::fromFont(this->font());
    setWindowTitle(strings.text(m_template.titleId));
    setFixedSize(m_units.toPixels(m_template.size));

    QButtonGroup *group = nullptr;
    QList<QWidget *> frames;
    for (const DialogControl &control : std::as_const(m_template.controls)) {
        QWidget *widget = createControl(control, m_units.toPixels(control.rect));
        if (!widget)
            continue;
        if (control.kind == ControlKind::GroupBox)
            frames.append(widget);
        if (control.kind == ControlKind::RadioButton) {
            // A radio button starts a new group when the template marks it or when none exists
            // yet; every following radio button joins that group until the next mark, even with
            // other controls between them.
            if (control.groupStart || !group)
                group = new QButtonGroup(this);
            group->addButton(static_cast<QAbstractButton *>(widget), control.id);
            // m_groupOf maps every button id to its group, which radioGroup looks up.
            m_groupOf.insert(control.id, group);
        }
        // Controls without an id are created and watched but cannot be found by id, and so get no
        // tool tip below.
        if (control.id != DialogControl::kNoId)
            m_controls.insert(control.id, widget);
        watchMouse(widget);
    }
    // Frames are drawn behind the controls they hold, whatever their place in the template.
    for (QWidget *frame : std::as_const(frames))
        frame->lower();
    watchMouse(this);

    // Tool tips are added only after all controls exist, so each area takes the control's final
    // geometry, including widened labels and shortened drop-down lists.
    m_toolTipHost = std::make_unique<ToolTipHost>(*this);
    m_toolTip = std::make_unique<CToolTip>(*m_toolTipHost, m_toolTipTimers, strings);
    for (const DialogControl &control : std::as_const(m_template.controls)) {
        QWidget *widget = m_controls.value(control.id);
        if (control.toolTipId >= 0 && widget)
            addToolTip(widget, control.toolTipId);
    }
}

void TemplateDialog::addToolTip(QWidget *widget, int textId)
{
    CToolTip::Area area;
    area.key = widget;
    area.rect = widget->geometry();
    area.textId = textId;
    // QPointer turns null when the widget is deleted, so the area then counts as invisible.
    area.visible = [widget = QPointer<QWidget>(widget)] { return widget && widget->isVisible(); };
    m_toolTip->addArea(std::move(area));
    watchMouse(widget); // installed twice, the filter still runs once
}

TemplateDialog::~TemplateDialog() = default;

QWidget *TemplateDialog::createControl(const DialogControl &control, const QRect &pixels)
{
    // The string table is asked only when the control has a text key; otherwise the control starts
    // with empty text.
    const QString text =
        control.textKey.isEmpty() ? QString() : m_strings.text(m_template.textKey(control));
    QWidget *widget = nullptr;
    switch (control.kind) {
    case ControlKind::Static: {
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignTop | (control.centred ? Qt::AlignHCenter : Qt::AlignLeft));
        // Two lines or more of height wrap: a static 20 units high wraps, one 8 units high stays
        // on one line.
        if (control.rect.height() >= 2 * kDialogUnitsPerLine) {
            label->setWordWrap(true);
        } else if (!control.centred) {
            // A one-line text that a wider font makes longer than its box would lose its end
            // to the wrap; it runs on to the right instead, where the templates leave room.
            label->setGeometry(pixels.x(), pixels.y(),
                               std::max(pixels.width(), label->sizeHint().width()),
                               pixels.height());
            // Returning here skips the common setGeometry at the end, which would cut the width
            // back to the template's.
            return label;
        }
        widget = label;
        break;
    }
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, this);
        break;
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto *button = new QPushButton(text, this);
        // Only the template's default button becomes default and auto-default, so Enter presses
        // that one and not whichever button has focus.
        button->setDefault(control.kind == ControlKind::DefaultPushButton);
        button->setAutoDefault(control.kind == ControlKind::DefaultPushButton);
        if (control.id == kOkId)
            connect(button, &QPushButton::clicked, this, &QDialog::accept);
        else if (control.id == kCancelId)
            connect(button, &QPushButton::clicked, this, &QDialog::reject);
        widget = button;
        break;
    }
    case ControlKind::RadioButton:
        widget = new QRadioButton(text.trimmed(), this);
        break;
    case ControlKind::CheckBox:
        widget = new QCheckBox(text, this);
        break;
    case ControlKind::DropDownList: {
        auto *list = new QComboBox(this);
        list->setEditable(false);
        // The template's height includes the dropped-down list; the closed box is one line.
        widget = list;
        widget->setGeometry(pixels.x(), pixels.y(), pixels.width(),
                            std::min(pixels.height(), list->sizeHint().height()));
        return widget;
    }
    case ControlKind::Edit:
        widget = new QLineEdit(text, this);
        break;
    case ControlKind::TrackBar:
        widget = new QSlider(Qt::Horizontal, this);
        break;
    case ControlKind::ProgressBar: {
        auto *bar = new QProgressBar(this);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    case ControlKind::ReportList:
        widget = new QS_ListControl(this);
        break;
    case ControlKind::PaintedStatic: {
        // One Palette built from the dialog's palette is shared by every painted area of the
        // dialog.
        if (!m_palette)
            m_palette = std::make_unique<Palette>(palette());
        auto area = std::make_unique<PaintArea>(*m_palette);
        area->setRect(pixels);
        // The PaintArea object lives on in m_paintAreas for setPainter to find; the widget create
        // returns is what m_controls stores and tool tips use.
        widget = area->create(this, control.id, control.toolTipId, false);
        m_paintAreas.push_back(std::move(area));
        return widget;
    }
    case ControlKind::Icon: {
        auto *icon = new QLabel(this);
        icon->setPixmap(QApplication::windowIcon().pixmap(pixels.size()));
        icon->setAlignment(Qt::AlignCenter);
        widget = icon;
        break;
    }
    }
    widget->setGeometry(pixels);
    return widget;
}

QButtonGroup *TemplateDialog::radioGroup(int buttonId) const
{
    return m_groupOf.value(buttonId);
}

void TemplateDialog::checkInGroup(QButtonGroup *group, int buttonId)
{
    if (!group)
        return;
    // Checking a button of the exclusive group unchecks the group's other buttons.
    if (QAbstractButton *button = group->button(buttonId)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its checked button; it may hold none all the same.
    group->setExclusive(false);
    // Reached for an id not in the group, such as -1.
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

void TemplateDialog::setPainter(int id, std::function<void(DrawingSurface &)> painter)
{
    // Looks up the painted area by control id; an id that names no painted area leaves every
    // painter as it was.
    for (const std::unique_ptr<PaintArea> &area : m_paintAreas) {
        if (area->id() == id) {
            area->painter = std::move(painter);
            // Repaints at once so the new painter shows; a window not yet created is skipped.
            if (area->window())
                area->window()->update();
            return;
        }
    }
}

void TemplateDialog::watchMouse(QWidget *widget)
{
    // Mouse tracking makes moves arrive without a pressed button, which the tool tip needs to
    // follow the pointer.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool TemplateDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint screen = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // The tool tip gets the screen point and the same point in dialog coordinates, whichever
        // widget reported it.
        m_toolTip->mouseMove(screen, mapFromGlobal(screen));
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_toolTip->mouseClick();
        break;
    case QEvent::Hide:
        // Only hiding the dialog itself stops the tool tip; a hidden child control does not.
        if (watched == this)
            m_toolTip->stop();
        break;
    default:
        break;
    }
    // Nothing here consumes an event; the result is whatever QDialog::eventFilter returns.
    return QDialog::eventFilter(watched, event);
}

} // namespace orva
