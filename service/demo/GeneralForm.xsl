<?xml version="1.0" encoding="UTF-8"?>
<!-- General view of a UBL-TR invoice, used when the invoice carries no
     stylesheet of its own. Plain XSLT 1.0, no scripts, no external files. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:inv="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
    exclude-result-prefixes="inv cac cbc">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title>e-Belge</title>
        <style>
          body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; margin: 16px; }
          h1 { font-size: 16pt; text-align: center; margin: 4px 0 12px 0; }
          table { border-collapse: collapse; }
          .parties td { vertical-align: top; padding: 4px 12px 4px 0; width: 50%; }
          .info td, .lines td, .lines th, .totals td { border: 1px solid #555; padding: 3px 6px; }
          .lines { width: 100%; margin-top: 12px; }
          .lines th { background: #e8e8e8; }
          .num { text-align: right; white-space: nowrap; }
          .totals { margin-top: 8px; margin-left: auto; }
          .label { font-weight: bold; }
          .notes { margin-top: 12px; }
        </style>
      </head>
      <body>
        <xsl:apply-templates select="inv:Invoice"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="inv:Invoice">
    <h1>
      <xsl:choose>
        <xsl:when test="cbc:ProfileID = 'EARSIVFATURA'">e-Arşiv Fatura</xsl:when>
        <xsl:otherwise>e-Fatura</xsl:otherwise>
      </xsl:choose>
    </h1>
    <table class="parties">
      <tr>
        <td>
          <div class="label">Satıcı</div>
          <xsl:apply-templates select="cac:AccountingSupplierParty/cac:Party"/>
        </td>
        <td>
          <div class="label">Alıcı</div>
          <xsl:apply-templates select="cac:AccountingCustomerParty/cac:Party"/>
        </td>
      </tr>
    </table>
    <table class="info">
      <tr><td class="label">Senaryo</td><td><xsl:value-of select="cbc:ProfileID"/></td></tr>
      <tr><td class="label">Fatura Tipi</td><td><xsl:value-of select="cbc:InvoiceTypeCode"/></td></tr>
      <tr><td class="label">Fatura No</td><td><xsl:value-of select="cbc:ID"/></td></tr>
      <tr>
        <td class="label">Fatura Tarihi</td>
        <td>
          <xsl:call-template name="date">
            <xsl:with-param name="iso" select="cbc:IssueDate"/>
          </xsl:call-template>
          <xsl:if test="cbc:IssueTime">
            <xsl:text> </xsl:text>
            <xsl:value-of select="substring(cbc:IssueTime, 1, 8)"/>
          </xsl:if>
        </td>
      </tr>
      <tr><td class="label">ETTN</td><td><xsl:value-of select="cbc:UUID"/></td></tr>
      <tr><td class="label">Para Birimi</td><td><xsl:value-of select="cbc:DocumentCurrencyCode"/></td></tr>
    </table>

    <table class="lines">
      <tr>
        <th>Sıra No</th><th>Mal / Hizmet</th><th>Miktar</th><th>Birim Fiyat</th>
        <th>KDV Oranı</th><th>KDV Tutarı</th><th>Tutar</th>
      </tr>
      <xsl:for-each select="cac:InvoiceLine">
        <tr>
          <td class="num"><xsl:value-of select="cbc:ID"/></td>
          <td><xsl:value-of select="cac:Item/cbc:Name"/></td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="cbc:InvoicedQuantity"/>
            </xsl:call-template>
            <xsl:text> </xsl:text>
            <xsl:value-of select="cbc:InvoicedQuantity/@unitCode"/>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="cac:Price/cbc:PriceAmount"/>
            </xsl:call-template>
          </td>
          <td class="num">
            <xsl:if test="cac:TaxTotal/cac:TaxSubtotal/cbc:Percent">
              <xsl:text>%</xsl:text>
              <xsl:value-of select="cac:TaxTotal/cac:TaxSubtotal/cbc:Percent"/>
            </xsl:if>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="cac:TaxTotal/cbc:TaxAmount"/>
            </xsl:call-template>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="cbc:LineExtensionAmount"/>
            </xsl:call-template>
          </td>
        </tr>
      </xsl:for-each>
    </table>

    <table class="totals">
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Mal Hizmet Toplam Tutarı</xsl:with-param>
        <xsl:with-param name="value" select="cac:LegalMonetaryTotal/cbc:LineExtensionAmount"/>
      </xsl:call-template>
      <xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal">
        <xsl:call-template name="total-row">
          <xsl:with-param name="label">
            <xsl:text>Hesaplanan </xsl:text>
            <xsl:value-of select="cac:TaxCategory/cac:TaxScheme/cbc:Name"/>
            <xsl:if test="cbc:Percent"> (%<xsl:value-of select="cbc:Percent"/>)</xsl:if>
          </xsl:with-param>
          <xsl:with-param name="value" select="cbc:TaxAmount"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Vergiler Dahil Toplam Tutar</xsl:with-param>
        <xsl:with-param name="value" select="cac:LegalMonetaryTotal/cbc:TaxInclusiveAmount"/>
      </xsl:call-template>
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Ödenecek Tutar</xsl:with-param>
        <xsl:with-param name="value" select="cac:LegalMonetaryTotal/cbc:PayableAmount"/>
      </xsl:call-template>
    </table>

    <xsl:if test="cbc:Note">
      <div class="notes">
        <div class="label">Notlar</div>
        <xsl:for-each select="cbc:Note">
          <div><xsl:value-of select="."/></div>
        </xsl:for-each>
      </div>
    </xsl:if>
  </xsl:template>

  <xsl:template match="cac:Party">
    <div>
      <xsl:choose>
        <xsl:when test="cac:PartyName/cbc:Name">
          <xsl:value-of select="cac:PartyName/cbc:Name"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="cac:Person/cbc:FirstName"/>
          <xsl:text> </xsl:text>
          <xsl:value-of select="cac:Person/cbc:FamilyName"/>
        </xsl:otherwise>
      </xsl:choose>
    </div>
    <div>
      <xsl:value-of select="cac:PostalAddress/cbc:StreetName"/>
      <xsl:text> </xsl:text>
      <xsl:value-of select="cac:PostalAddress/cbc:BuildingNumber"/>
    </div>
    <div>
      <xsl:value-of select="cac:PostalAddress/cbc:CitySubdivisionName"/>
      <xsl:if test="cac:PostalAddress/cbc:CityName">
        <xsl:text> / </xsl:text>
        <xsl:value-of select="cac:PostalAddress/cbc:CityName"/>
      </xsl:if>
      <xsl:if test="cac:PostalAddress/cac:Country/cbc:Name">
        <xsl:text> / </xsl:text>
        <xsl:value-of select="cac:PostalAddress/cac:Country/cbc:Name"/>
      </xsl:if>
    </div>
    <xsl:if test="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name">
      <div>Vergi Dairesi: <xsl:value-of select="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name"/></div>
    </xsl:if>
    <xsl:for-each select="cac:PartyIdentification/cbc:ID">
      <div><xsl:value-of select="@schemeID"/>: <xsl:value-of select="."/></div>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="total-row">
    <xsl:param name="label"/>
    <xsl:param name="value"/>
    <xsl:if test="$value">
      <tr>
        <td class="label"><xsl:value-of select="$label"/></td>
        <td class="num">
          <xsl:call-template name="amount">
            <xsl:with-param name="value" select="$value"/>
          </xsl:call-template>
          <xsl:text> </xsl:text>
          <xsl:value-of select="$value/@currencyID"/>
        </td>
      </tr>
    </xsl:if>
  </xsl:template>

  <!-- 2026-12-13 → 13-12-2026 -->
  <xsl:template name="date">
    <xsl:param name="iso"/>
    <xsl:value-of select="concat(substring($iso, 9, 2), '-', substring($iso, 6, 2), '-', substring($iso, 1, 4))"/>
  </xsl:template>

  <!-- Turkish number format: 1.234,56 -->
  <xsl:decimal-format name="tr" decimal-separator="," grouping-separator="."/>
  <xsl:template name="amount">
    <xsl:param name="value"/>
    <xsl:if test="string($value) != ''">
      <xsl:value-of select="format-number(number($value), '###.##0,00', 'tr')"/>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
