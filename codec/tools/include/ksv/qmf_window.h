#pragma once

/// ISO/IEC 14496-3, Annex 4.A: the 640 coefficients c[i] of the SBR QMF bank window (signs of the standard).
extern const float kKsvQmfWindow[640];
