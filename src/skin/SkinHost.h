/*
 * The C interface between the skin component (SkinH_EL.dll, a shared library of ours) and
 * the program that loads it. Plain C, so that the library and the program share no C++
 * types and either side can be rebuilt on its own.
 *
 * The program exports one function, vantrel_skin_host. The library finds it with
 * dlsym(RTLD_DEFAULT, VANTREL_SKIN_HOST_SYMBOL) and asks for the table of the version it was
 * built against; a program that does not know that version answers NULL and the library
 * leaves the windows alone. The tables only ever grow at their end: `size` says how much of
 * a table the other side filled in.
 *
 * Colours are 0x00RRGGBB (red in bits 16..23); the top byte is 0. Metrics are pixels.
 * Nothing that crosses this interface is kept by pointer: the receiver copies what it needs
 * before the call returns.
 */
#ifndef VANTREL_SKIN_SKINHOST_H
#define VANTREL_SKIN_SKINHOST_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VANTREL_SKIN_HOST_SYMBOL "vantrel_skin_host"
#define VANTREL_SKIN_HOST_VERSION 1u

/* The limits of the look's metrics. The program refuses a look outside them, so that the
 * frame always leaves a client area. */
#define VANTREL_SKIN_CAPTION_HEIGHT_MIN 16
#define VANTREL_SKIN_CAPTION_HEIGHT_MAX 48
#define VANTREL_SKIN_ICON_SIZE_MAX 32
#define VANTREL_SKIN_ICON_LEFT_MAX 32
#define VANTREL_SKIN_TEXT_GAP_MAX 32
#define VANTREL_SKIN_BORDER_WIDTH_MIN 1
#define VANTREL_SKIN_BORDER_WIDTH_MAX 8
#define VANTREL_SKIN_CLOSE_WIDTH_MIN 16
#define VANTREL_SKIN_CLOSE_WIDTH_MAX 64
#define VANTREL_SKIN_CLOSE_GLYPH_MIN 4
#define VANTREL_SKIN_CLOSE_GLYPH_MAX 16
#define VANTREL_SKIN_BUTTON_RADIUS_MAX 12

/* How the caption bar's three colours run. */
#define VANTREL_SKIN_GRADIENT_VERTICAL 0   /* start at the top, end at the bottom */
#define VANTREL_SKIN_GRADIENT_HORIZONTAL 1 /* start at the left, end at the right */

/* The colours and metrics of a skin: the window frame (caption bar, border, close box), the
 * push buttons and the one-line frames of picture boxes and drawing panels. */
typedef struct VantrelSkinLook {
    uint32_t size; /* sizeof(VantrelSkinLook) as the sender knows it */

    /* Caption bar. Its height includes the top border; the icon is centred in it. */
    int32_t captionHeight;
    int32_t iconSize;
    int32_t iconLeft;        /* from the window's left edge */
    int32_t textGap;         /* between the icon and the caption text */
    int32_t captionGradient; /* VANTREL_SKIN_GRADIENT_* */
    int32_t captionBold;     /* 0 or 1 */
    uint32_t captionStart, captionMiddle, captionEnd, captionText;
    uint32_t inactiveCaptionStart, inactiveCaptionMiddle, inactiveCaptionEnd, inactiveCaptionText;

    /* Border round the client area; with a width of 2 or more its innermost line takes the
     * inner colour. */
    int32_t borderWidth;
    uint32_t border, borderInner, inactiveBorder, inactiveBorderInner;

    /* Close box: as tall as the caption bar below the top border, at its right end. */
    int32_t closeBoxWidth;
    int32_t closeGlyphSize;
    uint32_t closeHover, closePressed, closeGlyph, inactiveCloseGlyph;

    /* Push buttons: a rounded face with a vertical gradient and a one-pixel border. */
    int32_t buttonRadius;
    uint32_t buttonFaceTop, buttonFaceBottom, buttonBorder, buttonText;
    uint32_t buttonHoverFaceTop, buttonHoverFaceBottom, buttonHoverBorder;
    uint32_t buttonPressedFace, buttonFocusRing, buttonDisabledFace, buttonDisabledText;

    /* The one-line frame of picture boxes and drawing panels that have a border. */
    uint32_t pictureFrame;

    /* The caption effect's colours (see VantrelCaptionEffect). */
    uint32_t glow, sheen;
} VantrelSkinLook;

/* Limits of the caption effect. */
#define VANTREL_SKIN_STRENGTH_MAX 10
#define VANTREL_SKIN_GLOW_RADIUS_MAX 16
#define VANTREL_SKIN_TEXT_SHADOW_MAX 4

/* A window's caption effect: a glass sheen over the upper half of the caption bar, a frost
 * that pales the bar, a soft glow behind the caption text and a drop shadow under it. A
 * strength of 0 leaves that part out. */
typedef struct VantrelCaptionEffect {
    uint32_t size;        /* sizeof(VantrelCaptionEffect) as the sender knows it */
    int32_t sheen;        /* 0..10: opacity of the sheen, in steps of 7 % */
    int32_t frost;        /* 0..10: how far the bar pales towards white, in steps of 6 % */
    int32_t glowRadius;   /* 0..16 pixels: how far the glow spreads round the letters */
    int32_t glowStrength; /* 0..10: opacity of the glow, in steps of 10 % */
    uint32_t glowColour;  /* 0x00RRGGBB */
    uint32_t sheenColour; /* 0x00RRGGBB */
    int32_t textShadow;   /* 0..4 pixels: the shadow's offset below the text */
} VantrelCaptionEffect;

/* The program's side, version 1. Every function returns 0 on success and -1 when it
 * refuses (an unknown window, a table too short, a value outside its limits). */
typedef struct VantrelSkinHostV1 {
    uint32_t version; /* VANTREL_SKIN_HOST_VERSION */
    uint32_t size;    /* sizeof(VantrelSkinHostV1) as the program knows it */
    /* Draws every window of the program, present and future, in this look. */
    int32_t (*setLook)(const VantrelSkinLook* look);
    /* Gives one window (by its handle) a caption effect; NULL takes it off again. */
    int32_t (*setCaptionEffect)(int32_t window, const VantrelCaptionEffect* effect);
    /* Added after the first release (look at `size` before calling): copies into `buffer`
     * (of `capacity` bytes) the folder where the program keeps this library's file and the
     * skin data beside it, without a trailing "/" and with a terminating zero. The library
     * itself may run from a copy the program made, so its own file name says nothing about
     * that folder. -1 when the program does not know it or the buffer is too small. */
    int32_t (*skinFolder)(char* buffer, uint32_t capacity);
} VantrelSkinHostV1;

/* What a program of the first release filled in: the table up to skinFolder. */
#define VANTREL_SKIN_HOST_V1_FIRST_SIZE (offsetof(VantrelSkinHostV1, skinFolder))

/* Exported by the program: the host table of `version`, or NULL for a version it does not
 * know. The table lives as long as the program. */
typedef const void* (*VantrelSkinHostQuery)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif /* VANTREL_SKIN_SKINHOST_H */
