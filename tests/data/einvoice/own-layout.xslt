<?xml version="1.0" encoding="ISO-8859-9"?>
<!-- A shop's own invoice layout, as an issuer attaches it to the invoice.
     Declared in the Turkish code page on purpose: the view must still read it right. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:inv="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
    xmlns:exsl="http://exslt.org/common" exclude-result-prefixes="inv cbc exsl">
  <xsl:output method="html" encoding="ISO-8859-9"/>
  <xsl:variable name="labels-tree">
    <label>Fatura No</label>
  </xsl:variable>
  <xsl:template match="/">
    <html><head><title>e-Belge</title></head>
      <body>
        <h1 id="own-layout">Mağazanın kendi görünümü</h1>
        <p><xsl:value-of select="exsl:node-set($labels-tree)/label"/>: <xsl:value-of select="inv:Invoice/cbc:ID"/></p>
        <p>Ödenecek: <xsl:value-of select="inv:Invoice/*[local-name()='LegalMonetaryTotal']/cbc:PayableAmount"/></p>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
