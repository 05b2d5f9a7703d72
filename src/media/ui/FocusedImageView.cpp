/*
 * Draws one picture, or the current frame of a video, into the widget and turns pointer and key
 * input into zoom, pan, playback and callbacks. Whatever changes the picture, the zoom or the view
 * size ends in changed(), which picks the cursor and schedules a repaint, and paintEvent works out
 * the geometry afresh from the stored state. A player runs in steps: showPlayer prepares an empty
 * one and its controls, setPlayerSource hands over the file, hideVideo takes it all down. Keys
 * pass through handleKey twice, first to claim them from shortcuts and then to act.
 */
#include "media/ui/FocusedImageView.h"

#include "library/Orientation.h"
#include "media/AudioPlateLayout.h"
#include "media/MediaKeys.h"
#include "media/MediaWords.h"
#include "media/PictureGeometry.h"
#include "media/ui/AudioControlBar.h"
#include "media/ui/AudioPlateView.h"
#include "media/ui/MediaPlayerHost.h"
#include "media/ui/VideoSpinner.h"
#include "platform/ui/VideoFrameScaler.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include <cmath>

namespace vt {
namespace {

const QColor kBackground(0x2b, 0x2b, 0x2b);

} // namespace

FocusedImageView::FocusedImageView(QWidget* parent)
    : QWidget(parent)
    , m_player(new MediaPlayerHost(this))
    , m_spinner(new VideoSpinner(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background for this widget, so paintEvent must fill the whole rectangle
    // before anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 120);
    setAttribute(Qt::WA_AcceptTouchEvents);
    m_notice = new QLabel(this);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    m_notice->setPalette(palette);
    m_notice->hide();
    m_videoBar = new AudioControlBar(this);
    m_videoBar->hide();
    // Each new or cleared frame only schedules a repaint; the frame itself is fetched from the
    // player in paintEvent.
    connect(m_player, &MediaPlayerHost::frameChanged, this, qOverload<>(&QWidget::update));
}

FocusedImageView::~FocusedImageView() = default;

void FocusedImageView::setSymbols(std::function<QPixmap(const QString& name, int side)> symbols)
{
    // Kept because the audio plate is made only when the first audio file is shown, and showPlayer
    // hands the symbols on then.
    m_symbols = symbols;
    m_videoBar->setSymbols(symbols);
    if (m_plate)
        m_plate->setSymbols(std::move(symbols));
}

void FocusedImageView::setVideoSound(Published<bool>* muted, Published<float>* volume)
{
    // The player applies the two values and the floating bar shows them. The audio plate's bar
    // gets neither, as the player runs audio files unmuted at full volume.
    m_player->setSound(muted, volume);
    m_videoBar->setSound(muted, volume);
}

// --- Pictures

void FocusedImageView::setFullImage(std::optional<MediaPicture> picture)
{
    m_picture = std::move(picture);
    // A picture with a null image counts as none, so hasPicture() tells the truth and later code
    // can rely on a drawable image.
    if (m_picture && m_picture->image.isNull())
        m_picture.reset();
    if (!m_notice->isHidden()) {
        m_notice->clear();
        m_notice->hide();
    }
    // Works once per request: without it the new picture takes over the pan of the one before. The
    // manual zoom is kept in either case.
    if (m_resetPanOnArrival) {
        m_pan = QPointF();
        m_resetPanOnArrival = false;
    }
    changed();
}

void FocusedImageView::turnPicture(int quarterTurns)
{
    if (!m_picture)
        return;
    // A rotation that yields no image leaves the shown picture as it was.
    const QImage turned = Orientation::rotate(m_picture->image, quarterTurns);
    if (turned.isNull())
        return;
    m_picture->image = turned;
    // An odd number of quarter turns swaps the sides, so 400 x 300 points become 300 x 400; two
    // turns keep them. The lowest bit is also set for -1, so turns the other way work too.
    if (quarterTurns & 1)
        m_picture->pointSize.transpose();
    changed();
}

void FocusedImageView::setHasSubject(bool hasSubject)
{
    // With a subject but no picture yet, paintEvent leaves the plain background instead of the "No
    // Selection" text.
    m_hasSubject = hasSubject;
    if (!hasSubject)
        m_picture.reset();
    changed();
}

void FocusedImageView::setNotice(const std::optional<QString>& text)
{
    // Empty text hides the notice just as none does. The label's height depends on its text, so
    // the overlays are placed again after a new one.
    if (text && !text->isEmpty()) {
        m_notice->setText(*text);
        m_notice->show();
        placeOverlays();
    } else if (!m_notice->isHidden()) {
        m_notice->clear();
        m_notice->hide();
    }
}

int FocusedImageView::decodeSide() const
{
    if (width() <= 0 || height() <= 0)
        return 0;
    // Before the window has a native handle its pixel ratio is not settled, so 2 is assumed. A
    // view of 800 x 600 then asks for 1600 pixels. Fractions round up, so 801 at a ratio of 1.25
    // gives 1002.
    const double scale = window() && window()->windowHandle() ? devicePixelRatioF() : 2.0;
    return int(std::min<double>(std::ceil(std::max(width(), height()) * scale), INT_MAX));
}

QRectF FocusedImageView::imageRect() const
{
    if (!m_picture)
        return {};
    return PictureGeometry::imageRect(m_picture->pointSize, size(), m_manualScale, m_pan);
}

bool FocusedImageView::pannable() const
{
    return m_picture && !m_showingVideo
        && PictureGeometry::pannable(m_picture->pointSize, size(), m_manualScale);
}

void FocusedImageView::zoomBy(double factor)
{
    if (!m_picture)
        return;
    // The factor applies to the scale in effect, fitted or manual: a picture fitted at 0.4 and
    // zoomed by 1.25 goes to 0.5. From then on the scale is manual and no longer follows the
    // view's size, until fit() clears it.
    const double now = PictureGeometry::scale(m_picture->pointSize, size(), m_manualScale);
    m_manualScale = PictureGeometry::clampScale(factor * now);
    changed();
}

void FocusedImageView::fit()
{
    m_manualScale.reset();
    m_pan = QPointF();
    changed();
}

void FocusedImageView::changed()
{
    // A drag under way comes first, so the closed hand stays until the button is released.
    if (m_panning)
        setCursor(Qt::ClosedHandCursor);
    else if (pannable())
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    update();
}

// --- Players

void FocusedImageView::showPlayer(bool audio, bool play)
{
    m_picture.reset();
    m_pan = QPointF();
    m_videoTurns = 0;
    m_videoLayout.reset();
    // begin() ends whatever played before and drops its frame; the file follows later through
    // setPlayerSource.
    m_player->begin(audio, play);
    if (audio) {
        if (!m_plate) {
            m_plate = new AudioPlateView(this);
            m_plate->setGeometry(rect());
            if (m_symbols)
                m_plate->setSymbols(m_symbols);
        }
        // A plate left from the previous audio file still holds that file's artwork. The new one
        // arrives separately through setAudioArt.
        m_plate->setPicture(std::nullopt);
        m_plate->bar()->attach(m_player);
        m_plate->show();
        m_videoBar->detach();
        m_videoBar->hide();
    } else {
        if (m_plate) {
            m_plate->bar()->detach();
            // The plate is deleted from the event loop, so it outlives any handler of its own that
            // is still running. The pointer is cleared at once, so nothing here uses it again.
            m_plate->deleteLater();
            m_plate = nullptr;
        }
        m_videoBar->attach(m_player);
        m_videoBar->show();
    }
    m_spinner->watch(this, m_player->player());
    m_showingVideo = true;
    placeOverlays();
    if (window() && window()->isVisible())
        setFocus(Qt::OtherFocusReason);
    changed();
}

void FocusedImageView::setPlayerSource(const PlayerSource& source)
{
    // A source that arrives after hideVideo is dropped.
    if (!m_showingVideo)
        return;
    m_videoTurns = source.turns;
    m_videoLayout = source.layout;
    // Set before the file is opened, so that with a known layout even the first frames are made at
    // the drawn size. Without a layout this waits for a frame, and paintEvent catches up.
    updatePictureBounds();
    m_player->setSource(source.path, source.duration);
    m_spinner->watch(this, m_player->player());
    update();
}

void FocusedImageView::setVideoTurns(int turns, const std::optional<VideoLayout>& layout)
{
    m_videoTurns = turns;
    m_videoLayout = layout;
    update();
}

void FocusedImageView::setAudioArt(const std::optional<QImage>& art)
{
    if (m_plate)
        m_plate->setPicture(art);
}

void FocusedImageView::hideVideo()
{
    m_spinner->stop();
    m_player->end();
    // Both bars are detached, since either may be following the player, depending on whether audio
    // or video was shown.
    m_videoBar->detach();
    m_videoBar->hide();
    if (m_plate) {
        m_plate->bar()->detach();
        m_plate->deleteLater();
        m_plate = nullptr;
    }
    m_showingVideo = false;
    m_videoTurns = 0;
    m_videoLayout.reset();
    changed();
}

void FocusedImageView::togglePlayPause()
{
    if (m_showingVideo)
        m_player->togglePlayPause();
}

// The opening's shape of the video, known before its first frame; without
// it, the shape of the frames as they come.
std::optional<VideoLayout> FocusedImageView::shownVideoLayout() const
{
    if (!m_showingVideo || m_player->isAudio())
        return std::nullopt;
    if (m_videoLayout)
        return m_videoLayout;
    const QImage& frame = m_player->frame();
    if (frame.isNull())
        return std::nullopt;
    return VideoLayout::ofFrame(frame.size(), m_player->frameTurns(), m_videoTurns);
}

// Later frames are made at the size they are drawn.
void FocusedImageView::updatePictureBounds()
{
    // While the shape is unknown the player keeps the bounds it had.
    if (const std::optional<VideoLayout> layout = shownVideoLayout())
        m_player->setPictureBounds(layout->pictureBounds(videoRect(), devicePixelRatioF()));
}

QRectF FocusedImageView::videoRect() const
{
    const std::optional<VideoLayout> layout = shownVideoLayout();
    if (!layout)
        return {};
    // A video is always fitted: the manual zoom and the pan of pictures are left out on purpose of
    // this call.
    return PictureGeometry::imageRect(QSizeF(layout->shown), size(), std::nullopt, QPointF());
}

QTransform FocusedImageView::videoTransform() const
{
    const std::optional<VideoLayout> layout = shownVideoLayout();
    const QImage& frame = m_player->frame();
    if (!layout || frame.isNull())
        return {};
    return layout->placing(QSizeF(frame.size()), videoRect());
}

void FocusedImageView::placeOverlays()
{
    // Also called when only the notice or the player changes, so it must not depend on a resize
    // having happened.
    if (m_plate)
        m_plate->setGeometry(rect());
    m_videoBar->setGeometry(AudioPlateLayout::barFrame(width(), height()).toRect());
    // A plate created later lies above its older siblings, so the bar is raised over it, and the
    // notice last over both.
    m_videoBar->raise();
    // Leaves 24 at each side: a view 600 wide gives 552, one narrower than 48 gives 0. With a
    // height of 400 and a notice 40 high, its top lies at 336.
    const int noticeWidth = std::max(0, width() - 48);
    const int noticeHeight = m_notice->heightForWidth(noticeWidth) > 0 ? m_notice->heightForWidth(noticeWidth)
                                                                       : m_notice->sizeHint().height();
    m_notice->setGeometry(24, height() - 24 - noticeHeight, noticeWidth, noticeHeight);
    m_notice->raise();
}

// --- Drawing

void FocusedImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (m_showingVideo) {
        // The plate is a child widget covering the view and paints the audio file's look itself.
        if (m_player->isAudio())
            return;
        const double scale = devicePixelRatioF();
        // Done on each paint, so a new view size, pixel ratio or turn reaches the player without a
        // call of its own.
        updatePictureBounds();
        const QImage& frame = m_player->frame();
        if (frame.isNull())
            return;
        // The frame as stored, turned and fitted by the painter in one pass;
        // one made at the drawn size is copied pixel for pixel.
        const QTransform placing = videoTransform();
        const std::optional<QTransform> exact = VideoFrameScaler::pixelExact(placing, scale);
        // Smoothing would only soften a frame that already matches the device pixels; any other
        // placing needs it.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
        painter.setTransform(exact ? *exact : placing);
        painter.drawImage(QPointF(0, 0), frame);
        return;
    }
    if (m_picture && !m_picture->image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_picture->image);
        return;
    }
    if (!m_hasSubject) {
        QFont font = painter.font();
        font.setPointSizeF(13);
        painter.setFont(font);
        painter.setPen(QColor(170, 170, 170));
        painter.drawText(rect(), Qt::AlignCenter, MediaWords::noSelection());
    }
}

void FocusedImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    // A new size can make a fixed zoom pannable or not, so the cursor is chosen again.
    changed();
}

void FocusedImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view takes the keyboard when it appears, unless the user is typing in a text field of
    // the window. Subclasses of the three editors count as well.
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    if (!focus
        || !(focus->inherits("QLineEdit") || focus->inherits("QTextEdit")
            || focus->inherits("QPlainTextEdit")))
        setFocus(Qt::OtherFocusReason);
}

// --- Pointer

void FocusedImageView::wheelEvent(QWheelEvent* event)
{
    // Touchpads report pixels, plain wheels only angles, where 120 is one notch; a notch forward
    // thus gives a delta of 1.
    const bool precise = !event->pixelDelta().isNull();
    const double delta = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    const double factor = PictureGeometry::wheelFactor(delta, precise);
    if (factor != 1 && !m_showingVideo)
        zoomBy(factor);
    // Accepted even when nothing zooms, so the wheel does not move on to a parent widget.
    event->accept();
}

bool FocusedImageView::event(QEvent* event)
{
    // Accepting the override makes Qt send the key here as a normal press instead of triggering a
    // window shortcut. Nothing is performed yet; keyPressEvent does that, so the action runs once.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (handleKey(key, false)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && m_picture && !m_showingVideo) {
            // The gesture reports the change, not the factor: 0.1 means 1.1 times the scale.
            zoomBy(gesture->value() + 1);
            return true;
        }
    }
    return QWidget::event(event);
}

void FocusedImageView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Remembered even when nothing can be panned, since a release compares against it to recognise
    // a click on a video.
    m_pressedAt = event->position();
    if (pannable()) {
        m_panning = true;
        m_lastMouse = event->position();
        changed();
    }
}

void FocusedImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_panning)
        return;
    // Measured from the last move, not from the press, so the steps add up: 10 right and 5 down
    // adds (10, -5) to the pan.
    const QPointF delta = event->position() - m_lastMouse;
    m_lastMouse = event->position();
    // The offset's y grows upwards, the pointer's downwards.
    m_pan += QPointF(delta.x(), -delta.y());
    update();
}

void FocusedImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken and cleared together, so a release without a press of its own cannot toggle playback.
    const std::optional<QPointF> pressed = std::exchange(m_pressedAt, std::nullopt);
    m_panning = false;
    changed();
    // A short click on a video plays or pauses it.
    if (m_showingVideo && pressed && event->button() == Qt::LeftButton) {
        const QPointF d = event->position() - *pressed;
        // A move of (3, 4) is 5 long and still a click; (4, 5) is about 6.4 and is not.
        if (std::hypot(d.x(), d.y()) < 6 && rect().contains(event->position().toPoint()))
            togglePlayPause();
    }
}

void FocusedImageView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!addOpenWithItems)
        return;
    QMenu menu(this);
    // The menu is filled anew for each click, and an empty one is not shown.
    addOpenWithItems(menu);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

// --- Keys

void FocusedImageView::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event, true))
        QWidget::keyPressEvent(event);
}

// With perform false this only tells whether the key would be used here; both passes must reach
// the same answer.
bool FocusedImageView::handleKey(QKeyEvent* event, bool perform)
{
    using Kind = MediaKeys::Action::Kind;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    MediaKeys::Action action;
    if (m_showingVideo)
        action = MediaKeys::playerKey(key, mods, event->text(), m_player->isPlaying());
    // The player's keys go first. Only a key they do not consume is looked up among the picture
    // keys; one they answer with "nothing" stops there.
    if (action.kind == Kind::notConsumed)
        action = MediaKeys::pictureKey(key, mods, event->text());
    // Tab and the keys without effect are the window's.
    if (action.kind == Kind::notConsumed || action.kind == Kind::tabCycle || action.kind == Kind::nothing)
        return false;
    if (!perform)
        return true;
    // Only previous and next pass the repeat on, leaving it to the callback how a held key is
    // treated.
    const bool repeat = event->isAutoRepeat();
    switch (action.kind) {
    case Kind::toggleActualSize:
        // Any manual zoom goes back to fitted first: from 0.5 one press fits and the next shows
        // the picture at 1.0.
        if (m_manualScale)
            fit();
        else if (m_picture) {
            m_manualScale = 1.0;
            changed();
        }
        break;
    case Kind::zoomIn:
        zoomBy(1.25);
        break;
    case Kind::zoomOut:
        // The inverse of 1.25, so one step in and one out cancel unless the scale was clamped.
        zoomBy(0.8);
        break;
    case Kind::fit:
        fit();
        break;
    case Kind::rename:
        if (onRenameKey)
            onRenameKey();
        break;
    case Kind::rating:
        if (onRating)
            onRating(action.digit);
        break;
    case Kind::previous:
        if (onPrev)
            onPrev(repeat);
        break;
    case Kind::next:
        if (onNext)
            onNext(repeat);
        break;
    case Kind::label:
        if (onDigit)
            onDigit(action.digit);
        break;
    case Kind::pausePlayer:
        m_player->pause();
        break;
    case Kind::togglePlay:
        togglePlayPause();
        break;
    default:
        break;
    }
    return true;
}

} // namespace vt
