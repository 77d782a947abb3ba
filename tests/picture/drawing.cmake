# Scalers, the BMP encoder and the drawing panel's surface.
vantrel_add_test(picture_drawing_tests
  SOURCES
    drawing/ScaleTest.cpp
    drawing/BmpEncoderTest.cpp
    drawing/CanvasTest.cpp
  LIBS vantrel_picture
  LABELS picture)
