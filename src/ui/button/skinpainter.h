#pragma once

#include "ui/button/buttonpainter.h"

namespace button {

// The looks that imitate skinned system buttons: BlueGlow, Silver, SkyGloss, Soft, Amber,
// Glossy and Pill, drawn with the primitives of ButtonPainter.
class SkinPainter
{
public:
    explicit SkinPainter(ButtonPainter &p);
    void paint();

private:
    void paintBlueGlow();
    void paintSilver();
    void paintSkyGloss();
    void paintSoft();
    void paintAmber();
    void paintGlossy();
    void paintPill();

    ButtonPainter &m_p;
    const FacePaintContext &m_ctx;
    const int m_w;
    const int m_h;
    const gdi::Colour m_k;
};

} // namespace button
