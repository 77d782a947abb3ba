# The media types of the pictures Vantrel opens, for the desktop entry and the AppStream
# metadata: the formats of the README's table (JPEG, BMP, icon, cursor, GIF, PCX, PNG), by
# their shared-mime-info names. This is the one place that lists them; once the decoders'
# format table carries the types, this list is to be generated from that table instead.
set(VANTREL_MIME_TYPES
  image/jpeg
  image/bmp
  image/vnd.microsoft.icon
  image/x-win-bitmap
  image/gif
  image/vnd.zbrush.pcx
  image/png
)
