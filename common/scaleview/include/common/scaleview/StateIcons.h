// The scale list's state images, drawn here rather than loaded from a bitmap resource.
#pragma once

class wxImageList;

// Images of the scale list's state column, one per ScaleState value.
inline constexpr int kStateIconCount = 12;

// kStateIconCount images of 24 x 16, image n for ScaleState n; magenta is transparent.
wxImageList* CreateStateIcons();
