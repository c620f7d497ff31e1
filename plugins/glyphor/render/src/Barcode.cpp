// DrawBarcode: the place of the barcode dispatcher and the encoders, which
// are built on top of this engine separately. Until they are built a barcode draws nothing and
// reports a width of 0, which the designer takes as "keep the old bitmap".
#include "glyphor/render/LabelPrintEngine.h"

int CLabelPrintEngine::DrawBarcode()
{
    m_drawnBarcodeWidth = 0;
    return 0;
}
