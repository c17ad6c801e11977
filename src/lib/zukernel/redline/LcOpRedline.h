// LcOpRedline: the base of the markup a reviewer draws over a view (lines,
// ellipses, clouds, tags, texts), in the camera space of the view it was
// drawn in. Redlines are copied only through Copy, so a list of them can be
// duplicated whatever their kinds.
//
// The XML form of a redline is one element per kind ("rlline", "rlellipse",
// "rlcloud", "rltag", "rltext") with the attribute "thickness" and the child
// "colour" (elements "red", "green", "blue") before the kind's own.
#pragma once

class LcUComponent;
class LcUReadStream;
class LcUWriteStream;
class LcUXMLStream;

class LcOpRedline
{
public:
    enum Type
    {
        eRL_LINE = 0,
        eRL_ELLIPSE = 1,
        eRL_CLOUD = 2,
        eRL_TAG = 3,
        eRL_TEXT = 4
    };

    virtual ~LcOpRedline() = default;
    virtual Type GetType() const = 0;
    // Same kind, thickness and colour, and the same binary form; the kinds
    // compare their own fields instead.
    virtual int Equals(const LcOpRedline *other) const;
    virtual void WriteContents(LcUWriteStream *stream) const = 0;
    virtual void ReadContents(LcUReadStream *stream) = 0;
    // A new redline of the same kind through the binary form at the
    // archive's current version; none when that fails.
    virtual LcOpRedline *Copy() const;
    // The owning vectors' name for Copy.
    LcOpRedline *Clone() const { return Copy(); }

    // The kind's element: its attributes, then its contents.
    virtual void SerialiseXML(LcUXMLStream *stream) = 0;
    // "thickness".
    virtual void SerialiseAttributesXML(LcUXMLStream *stream);
    // "colour".
    virtual void SerialiseContentsXML(LcUXMLStream *stream);
    static void colourCallback(LcUXMLStream *stream, const unsigned short *name, void *redline);
    // A child element of the given name holding one "pos2f" (data is the
    // LcLPos2f).
    static void pointCallback(LcUXMLStream *stream, const unsigned short *name, void *point);

    // Counted component "LcOpRedline", under which the warnings of the XML
    // forms are posted.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static const LcUComponent *GetComponent();

    // A new, default redline of a kind, ready to be read; none for a kind
    // this build does not draw.
    static LcOpRedline *CreateFromType(int type);
    // Whether a document of the format version can hold the redline: tags
    // from version 47, texts from 48, the others always.
    static int IsSupported(const LcOpRedline *redline, int version);

    int GetLineThickness() const { return m_line_thickness; }
    void SetLineThickness(int thickness) { m_line_thickness = thickness; }
    void GetLineColor(double *r, double *g, double *b) const;
    void SetLineColor(double r, double g, double b);

protected:
    LcOpRedline() = default;
    LcOpRedline(const LcOpRedline &other) = default;
    LcOpRedline &operator=(const LcOpRedline &other) = default;

    // The fields every kind writes after its own: Int32 thickness, then
    // Float red, green and blue.
    void WriteBase(LcUWriteStream *stream) const;
    void ReadBase(LcUReadStream *stream);
    // Same kind, thickness, and red, green and blue exactly.
    int EqualsBase(const LcOpRedline *other) const;
    // Opens the kind's element and describes the attributes and contents.
    void SerialiseElementXML(LcUXMLStream *stream, const unsigned short *element);

private:
    int m_line_thickness = 1;
    double m_color[3] = {1.0, 1.0, 1.0};
};
