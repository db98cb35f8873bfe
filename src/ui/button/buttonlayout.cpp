/*
 * Works out, without drawing, where a button's caption, access key and picture go. accessKeyOf
 * reads the key from the caption, pictureBoxFor picks the picture's size, and layoutCaption turns
 * one CaptionLayoutInput into one CaptionLayout in stages: a first placement by picture alignment,
 * clamping of the picture to the surface, a correction by caption alignment, a shift for an access
 * key, and last an offset by style and pressed state that yields the caption rectangle and, for
 * some styles, a focus rectangle.
 */
#include "ui/button/buttonlayout.h"

#include "ui/button/buttonpainter.h"

#include <algorithm>

namespace button {

QChar accessKeyOf(const QString &caption)
{
    // A single character cannot hold both the ampersand and a key.
    if (caption.size() <= 1)
        return {};
    const qsizetype first = caption.indexOf(QLatin1Char('&'));
    // Only the first ampersand is looked at here; one at the very end marks nothing.
    if (first < 0 || first == caption.size() - 1)
        return {};
    const QChar next = caption.at(first + 1);
    // The key comes back in lower case whatever the caption's case.
    if (next != QLatin1Char('&'))
        return next.toLower();
    // A doubled ampersand is a literal; only the next single one can mark the key.
    const qsizetype second = caption.indexOf(QLatin1Char('&'), first + 2);
    if (second < 0 || second == caption.size() - 1)
        return {};
    const QChar after = caption.at(second + 1);
    // At most two ampersands are examined: "&&a&&b" finds a second pair and returns no key.
    if (after == QLatin1Char('&'))
        return {};
    return after.toLower();
}

QSize pictureBoxFor(int pictureSize, QSize natural, QSize previous)
{
    switch (pictureSize) {
    case 0: return natural;
    case 1: return {16, 16};
    case 2: return {24, 24};
    case 3: return {32, 32};
    default: return previous;
    }
}

CaptionLayout layoutCaption(const CaptionLayoutInput &in)
{
    CaptionLayout r;
    const int w = in.w, h = in.h, tw = in.tw, th = in.th;
    int pw = in.pw, ph = in.ph;
    int px = 0, py = 0, tx = 0, ty = 0;

    if (in.hasPicture) {
        int layoutTx = 0;
        switch (in.pictureAlign) {
        case 0:
            px = 4;
            py = (h - ph) / 2;
            // Caption centred on the face, moved right by half the picture, but never left of pw +
            // 8: w = 100, tw = 40, pw = 16 gives max(38, 24) = 38.
            tx = std::max(w / 2 - tw / 2 + pw / 2, pw + 8);
            ty = h / 2 - th / 2;
            break;
        case 1:
            px = std::max((w - pw - tw) / 2, 4);
            py = (h - ph) / 2;
            tx = std::max(w / 2 - tw / 2 + pw / 2 + 3, pw + 8);
            ty = h / 2 - th / 2;
            break;
        case 2:
            px = w - pw - 4;
            py = (h - ph) / 2;
            tx = w - tw - pw - 4;
            ty = h / 2 - th / 2;
            break;
        case 3:
            // Picture after the caption: w = 100, pw = 16, tw = 40 gives px = min(62, 80) = 62 and
            // tx = 50 - 20 - 8 - 3 = 19.
            px = std::min((w - (pw - tw)) / 2, w - pw - 4);
            py = (h - ph) / 2;
            tx = w / 2 - tw / 2 - pw / 2 - 3;
            // A caption too wide for the face leaves tx negative; it then goes right-aligned
            // beside the picture.
            if (tx < 0)
                tx = w - tw - pw - 4;
            ty = h / 2 - th / 2;
            break;
        case 4:
            px = (w - pw) / 2;
            py = (h - ph) / 2;
            tx = w / 2 - tw / 2;
            ty = h / 2 - th / 2;
            break;
        case 5:
            px = (w - pw) / 2;
            py = 4;
            tx = w / 2 - tw / 2;
            // Picture at the top; caption below the middle by half the picture height plus 2.
            ty = ph / 2 + h / 2 - th / 2 + 2;
            break;
        case 6:
            px = (w - pw) / 2;
            py = std::max((h - (ph + th)) / 2, 4);
            tx = w / 2 - tw / 2;
            ty = ph / 2 + h / 2 - th / 2 + 2;
            break;
        case 7:
            px = (w - pw) / 2;
            py = h - ph - 4;
            tx = w / 2 - tw / 2;
            ty = h / 2 - ph / 2 - th / 2 - 2;
            break;
        case 8:
            px = (w - pw) / 2;
            py = std::min((h - (ph - th)) / 2, h - ph - 4);
            tx = w / 2 - tw / 2;
            ty = h / 2 - ph / 2 - th / 2 - 2;
            break;
        default:
            px = 1;
            py = 1;
            tx = 0;
            ty = 0;
            break;
        }
        // The first placement is kept apart, as caption alignment 0 and 1 with picture alignment 2
        // choose by it after tx is overwritten.
        layoutTx = tx;
        px = std::max(px, 1);
        py = std::max(py, 1);
        // The picture box shrinks to the surface less 8 (width) or less 4 (height) when it would
        // run past it; the new size does not depend on px or py.
        if (in.surfaceWidth < pw + px)
            pw = in.surfaceWidth - 8;
        if (in.surfaceHeight < py + ph)
            ph = in.surfaceHeight - 4;

        const int pa = in.pictureAlign;
        // Caption alignment 1 keeps the first placement for all picture alignments but 2; any
        // value above 2 changes nothing.
        switch (in.captionAlign) {
        case 0:
            if (pa == 0) {
                tx = pw + 8;
            } else if (pa == 1) {
                tx = pw + 8;
                px = 4;
            } else if (pa == 2) {
                tx = layoutTx > 3 ? 4 : w - tw - pw - 4;
            } else if (pa == 3) {
                px = tw + 4;
                tx = 4;
            } else if (pa >= 4 && pa <= 8) {
                tx = 4;
            }
            break;
        case 1:
            if (pa == 2)
                tx = layoutTx < 0 ? w - tw - pw - 4 : w / 2 - tw / 2;
            break;
        case 2:
            if (pa == 0) {
                tx = std::max(w - tw - 4, pw + 4);
            } else if (pa == 1) {
                tx = w - tw - 4;
                // Right-aligned caption with the picture just to its left, 4 pixels apart.
                px = tx - pw - 4;
            } else if (pa == 2) {
                tx = w - tw - pw - 4;
            } else if (pa == 3) {
                px = w - pw - 4;
                tx = w - tw - pw - 4;
            } else if (pa >= 4 && pa <= 8) {
                tx = w - tw - 4;
            }
            break;
        default:
            break;
        }
    } else {
        // Without a picture px and py stay 0 and pw, ph are passed through unchanged.
        switch (in.captionAlign) {
        case 0: tx = 4; break;
        case 1: tx = w / 2 - tw / 2; break;
        case 2: tx = w - tw - 4; break;
        default: tx = 0; break;
        }
        ty = h / 2 - th / 2;
    }

    // Applied after every alignment, with or without a picture.
    if (in.hasAccessKey)
        tx += 3;

    const bool pressed = in.state == ButtonState::Pressed;
    const int style = in.buttonStyle;
    auto setCaption = [&r](int l, int t, int rr, int b) {
        r.captionLeft = l;
        r.captionTop = t;
        r.captionRight = rr;
        r.captionBottom = b;
    };
    // These styles move picture and caption one pixel down and right when pressed.
    if ((style == Classic || style == ThinEdge || style == Silver || style == Toolbar) && pressed) {
        px += 1;
        py += 1;
        setCaption(tx + 1, ty + 1, tx + tw + 1, ty + th + 1);
    } else if (style == Shadow && pressed) {
        px += 2;
        py += 2;
        setCaption(tx + 1, ty + 2, tx + tw + 1, ty + th + 1);
    } else if (style == Shadow) {
        px -= 1;
        py -= 1;
        setCaption(tx - 2, ty - 2, tx + tw - 2, ty + th - 2);
    } else if (style == Pill) {
        setCaption(tx, ty - 1, tx + tw, ty + th - 1);
    } else {
        // Only the styles reaching here, and only unpressed, record a focus rectangle: 2 pixels
        // left of the caption, 1 past its right and bottom; elsewhere focusRectUpdated stays
        // false.
        setCaption(tx, ty, tx + tw, ty + th);
        if (!pressed) {
            r.focusRectUpdated = true;
            r.focusLeft = tx - 2;
            r.focusTop = ty;
            r.focusRight = tx + tw + 1;
            r.focusBottom = ty + th + 1;
        }
    }
    // tx and ty include the access-key shift but not the style offset, which only the caption
    // rectangle carries; px and py include it.
    r.px = px;
    r.py = py;
    r.pw = pw;
    r.ph = ph;
    r.tx = tx;
    r.ty = ty;
    return r;
}

} // namespace button
