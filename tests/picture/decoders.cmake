# Decoder tests: fixtures are written by small writers in decoders/ (no binary files).
vantrel_add_test(vantrel_decoders_test
  SOURCES
    decoders/SniffTest.cpp
    decoders/BmpDecoderTest.cpp
    decoders/JpegDecoderTest.cpp
    decoders/ExifOrientationTest.cpp
    decoders/PngDecoderTest.cpp
    decoders/TiffDecoderTest.cpp
    decoders/GifDecoderTest.cpp
    decoders/PcxDecoderTest.cpp
    decoders/IconDecoderTest.cpp
    decoders/WebpDecoderTest.cpp
    decoders/HeifDecoderTest.cpp
    decoders/ScaledDecodingTest.cpp
  LIBS vantrel_picture JPEG::JPEG PNG::PNG GIF::GIF TIFF::TIFF PkgConfig::WEBP_ENCODE PkgConfig::HEIF
  LABELS picture)
