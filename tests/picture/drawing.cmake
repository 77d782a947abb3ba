# Scalers, the BMP encoder and the drawing panel's surface.
vantrel_add_test(picture_drawing_tests
  SOURCES
    drawing/ScaleTest.cpp
    drawing/BmpEncoderTest.cpp
    drawing/CanvasTest.cpp
    drawing/PictureTest.cpp
  LIBS vantrel_picture JPEG::JPEG
  LABELS picture)

# The same files read back by Qt's image reader, where Qt is built.
if(TARGET Qt6::Gui)
  vantrel_add_test(picture_drawing_qt_tests
    SOURCES drawing/QtReaderTest.cpp
    LIBS vantrel_picture Qt6::Gui
    LABELS picture)
endif()
