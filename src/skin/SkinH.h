/*
 * The skin component, SkinH_EL.dll: a shared library of ours that dresses the program's
 * windows in the skin stored in "SkinH.She" beside the library file. The program carries
 * the library and the skin data as constants, writes both into its folder at every start
 * and calls these functions through its outside-library calls (every argument and result a
 * 32-bit integer). The program looks at none of the results.
 *
 * The skin reaches the windows through the program's host interface (SkinHost.h); in a
 * process that offers none, or an older version, the functions do nothing and return 0.
 */
#ifndef VANTREL_SKIN_SKINH_H
#define VANTREL_SKIN_SKINH_H

#include <stdint.h>

/* The three functions are the library's only exports. */
#if defined(__GNUC__)
#define SKINH_API __attribute__((visibility("default")))
#else
#define SKINH_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Reads "SkinH.She" from the folder that holds this library (SkinData.h gives its layout)
 * and draws every window of the program in it: the caption bar, border and close box, the
 * push buttons and the picture-box frames. A missing, unreadable or malformed file leaves
 * the default look, silently. 1 when the skin was applied, else 0. */
SKINH_API int32_t SkinH_Attach(void);

/* Gives the window with this handle the caption effect, with the strengths that the last
 * SkinH_AdjustAero set (at first: sheen 4, glow radius 6, glow strength 3, nothing else).
 * Works with or without an attached skin. 1 on success, else 0. */
SKINH_API int32_t SkinH_SetAero(int32_t window);

/* Sets the strengths of the caption effect, for the windows SkinH_SetAero named and those it
 * names later. Values outside their range are brought to its nearest end.
 *
 *   sheen          0..10  a glass sheen over the upper half of the caption bar
 *   frost          0..10  pales the caption bar towards white
 *   glowRadius     0..16  pixels that a soft glow spreads round the caption text
 *   glowStrength   0..10  the glow's opacity
 *   glowRed, glowGreen, glowBlue   0..255  the glow's colour; all three 0: the skin's own
 *                         glow colour (white without a skin)
 *   textShadow     0..4   pixels a soft shadow falls below the caption text
 *   reserved              ignored
 *
 * The program calls SkinH_AdjustAero(5, 0, 8, 4, 0, 0, 0, 0, 0): a half-strength sheen and
 * an 8-pixel halo behind the caption at 40 % in the skin's glow colour. 1 on success. */
SKINH_API int32_t SkinH_AdjustAero(int32_t sheen, int32_t frost, int32_t glowRadius, int32_t glowStrength,
                                   int32_t glowRed, int32_t glowGreen, int32_t glowBlue, int32_t textShadow,
                                   int32_t reserved);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_SKIN_SKINH_H */
