# The drawing layer of the grid that needs QtGui only: canvas, colours, the mini-HTML engine,
# the RTF reader and text fitting. The fuzz build compiles these files into its fuzzers.
set(QOR_GRID_HTML_SOURCES
    BitmapCopy.cpp BitmapCopy.h
    Canvas.cpp Canvas.h
    ShapedTextCache.cpp ShapedTextCache.h
    FakeCanvas.cpp FakeCanvas.h
    FitText.cpp FitText.h
    GridColor.cpp GridColor.h
    HtmlPictures.cpp HtmlPictures.h
    ImageList.cpp ImageList.h
    MiniHtml.cpp MiniHtml.h
    RtfReader.cpp RtfReader.h
)
