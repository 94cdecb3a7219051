// The channel window's layout: the message area and the member list side by
// side with the splitter bar between them, the input line below, placed by
// the engine on every size change and while the bar is dragged.

#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

#include "channel/ui/chat_form.h"
#include "channel/ui/recv_text_box.h"
#include "core/ui/twip_scale.h"
#include "frame/ui/chat_mdi_form.h"
#include "frame/ui/window_layout_view.h"

namespace quorvel {

namespace {

// The window as it was drawn, before its first layout.
constexpr int kDesignWidth = 7455;
constexpr int kDesignHeight = 3150;
constexpr int kDesignSplitterLeft = 5040;

}  // namespace

void ChatForm::ResizeToDesign() {
    // Not a child of the main window yet, so measured on the screen of the
    // window it is about to join.
    resize(TwipScale::Of(m_main).Pixels(QSize(kDesignWidth, kDesignHeight)));
    m_splitterLeft = kDesignSplitterLeft;
    // Restored from an icon, it is laid out again for the size it has now.
    connect(this, &QMdiSubWindow::windowStateChanged, this, [this] { LayoutChannelWindow(); });
}

void ChatForm::TakeRememberedPlace() {
    const std::optional<FrameRect> place = ChannelWindowPlaceIn(
        m_main.Places().Read(), m_window->state().LongName, m_main.ChildArea());
    // Only once shown: showing it is when the frame places a new child
    // window itself, wherever it was put before.
    if (place.has_value()) setGeometry(place->x, place->y, place->width, place->height);
}

void ChatForm::RememberPlace() const {
    // A maximized or minimized window shows no place of its own; the one it
    // had before stays as it was stored.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) return;
    const QRect place = geometry();
    m_main.Places().SaveChannelWindow(m_window->state().LongName,
                                      {place.x(), place.y(), place.width(), place.height()});
}

void ChatForm::BuildSplitter() {
    m_sizePic = new QWidget(m_content);
    m_sizePic->setObjectName("SizePic");
    m_sizePic->setAccessibleName("Splitter between messages and members");
    m_sizePic->setCursor(Qt::SizeHorCursor);
    m_sizePic->installEventFilter(this);
    // Watched only once every control it lays out is there.
    m_content->installEventFilter(this);
}

void ChatForm::LayoutChannelWindow() {
    // Resizing the frame comes back here through the resize event. A window
    // not shown yet has no client size; it is laid out when it shows. While
    // it turns into an icon its client area is hidden and shrunk before the
    // window says it is minimized: that size is not one to lay out for.
    if (m_layoutBusy || !isVisible() || m_content->isHidden()) return;
    const TwipScale scale = TwipScale::Of(*this);
    const WindowShow show = ShowOf(*this);
    const ChannelWindowInput input{
        .client = {scale.Twips(m_content->width()), scale.Twips(m_content->height())},
        .show = show,
        .splitterLeft = m_splitterLeft,
        .previousClientWidth = m_layout.client.width,
    };
    const std::optional<ChannelWindowLayout> layout = quorvel::LayoutChannelWindow(input);
    if (layout.has_value()) ApplyLayout(*layout, show);
}

void ChatForm::MoveSplitterTo(int x) {
    if (m_layoutBusy) return;
    const WindowShow show = ShowOf(*this);
    if (show == WindowShow::Minimized) return;
    ApplyLayout(quorvel::MoveSplitter(m_layout, show, x), show);
}

void ChatForm::ApplyLayout(const ChannelWindowLayout& layout, WindowShow show) {
    const TwipScale scale = TwipScale::Of(*this);
    m_layoutBusy = true;
    m_layout = layout;
    m_splitterLeft = layout.splitterLeft;
    if (show == WindowShow::Normal) {
        ResizeClient(*this, *m_content,
                     scale.Pixels(QSize(layout.client.width, layout.client.height)));
    }
    m_txtRecv->setGeometry(ToPixels(scale, layout.messageArea));
    m_sizePic->setGeometry(ToPixels(scale, layout.splitter));
    m_lstNames->setGeometry(ToPixels(scale, layout.memberList));
    m_txtSend->setGeometry(ToPixels(scale, layout.inputLine));
    m_layoutBusy = false;
}

void ChatForm::DragSplitter(QPointF globalPosition) {
    // Only a pointer over the window's client area moves the bar, and what
    // it hands on depends on the control it is over.
    const QPoint global = globalPosition.toPoint();
    const QPoint local = m_content->mapFromGlobal(global);
    if (!m_content->rect().contains(local)) return;
    DragOver over = DragOver::Window;
    QWidget* control = m_content;
    for (QWidget* under = m_content->childAt(local); under != nullptr && under != m_content;
         under = under->parentWidget()) {
        if (under == m_sizePic) over = DragOver::Splitter;
        if (under == m_txtSend) over = DragOver::InputLine;
        if (under == m_lstNames) over = DragOver::MemberList;
        if (under == m_txtRecv) over = DragOver::MessageArea;
        if (over != DragOver::Window) {
            control = under;
            break;
        }
    }
    const int x = TwipScale::Of(*this).Twips(control->mapFromGlobal(global).x());
    const std::optional<int> position = SplitterDragPosition(m_layout, over, x);
    if (position.has_value()) MoveSplitterTo(*position);
}

bool ChatForm::HandleLayoutEvent(QObject* watched, QEvent* event) {
    if (watched == m_content &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        LayoutChannelWindow();
        return false;
    }
    if (watched != m_sizePic || m_sizePic == nullptr) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            m_draggingSplitter = true;
            return true;
        case QEvent::MouseMove:
            if (!m_draggingSplitter) return false;
            DragSplitter(static_cast<QMouseEvent*>(event)->globalPosition());
            return true;
        case QEvent::MouseButtonRelease:
            // Nothing more happens at the drop.
            m_draggingSplitter = false;
            return true;
        default:
            return false;
    }
}

}  // namespace quorvel
