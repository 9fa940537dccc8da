<?xml version="1.0" encoding="UTF-8"?>
<!-- General view of a UBL-TR invoice, used when the invoice carries no
     stylesheet of its own. Plain XSLT 1.0, no scripts, no external files.
     Elements are matched by their local names, so any prefixes work. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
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
        <xsl:apply-templates select="*[local-name()='Invoice']"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="*[local-name()='Invoice']">
    <h1>
      <xsl:choose>
        <xsl:when test="*[local-name()='ProfileID'] = 'EARSIVFATURA'">e-Arşiv Fatura</xsl:when>
        <xsl:otherwise>e-Fatura</xsl:otherwise>
      </xsl:choose>
    </h1>
    <table class="parties">
      <tr>
        <td>
          <div class="label">Satıcı</div>
          <xsl:apply-templates select="*[local-name()='AccountingSupplierParty']/*[local-name()='Party']"/>
        </td>
        <td>
          <div class="label">Alıcı</div>
          <xsl:apply-templates select="*[local-name()='AccountingCustomerParty']/*[local-name()='Party']"/>
        </td>
      </tr>
    </table>
    <table class="info">
      <tr><td class="label">Senaryo</td><td><xsl:value-of select="*[local-name()='ProfileID']"/></td></tr>
      <tr><td class="label">Fatura Tipi</td><td><xsl:value-of select="*[local-name()='InvoiceTypeCode']"/></td></tr>
      <tr><td class="label">Fatura No</td><td><xsl:value-of select="*[local-name()='ID']"/></td></tr>
      <tr>
        <td class="label">Fatura Tarihi</td>
        <td>
          <xsl:call-template name="date">
            <xsl:with-param name="iso" select="*[local-name()='IssueDate']"/>
          </xsl:call-template>
          <xsl:if test="*[local-name()='IssueTime']">
            <xsl:text> </xsl:text>
            <xsl:value-of select="substring(*[local-name()='IssueTime'], 1, 8)"/>
          </xsl:if>
        </td>
      </tr>
      <tr><td class="label">ETTN</td><td><xsl:value-of select="*[local-name()='UUID']"/></td></tr>
      <tr><td class="label">Para Birimi</td><td><xsl:value-of select="*[local-name()='DocumentCurrencyCode']"/></td></tr>
    </table>

    <table class="lines">
      <tr>
        <th>Sıra No</th><th>Mal / Hizmet</th><th>Miktar</th><th>Birim Fiyat</th>
        <th>KDV Oranı</th><th>KDV Tutarı</th><th>Tutar</th>
      </tr>
      <xsl:for-each select="*[local-name()='InvoiceLine']">
        <tr>
          <td class="num"><xsl:value-of select="*[local-name()='ID']"/></td>
          <td><xsl:value-of select="*[local-name()='Item']/*[local-name()='Name']"/></td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="*[local-name()='InvoicedQuantity']"/>
            </xsl:call-template>
            <xsl:text> </xsl:text>
            <xsl:value-of select="*[local-name()='InvoicedQuantity']/@unitCode"/>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="*[local-name()='Price']/*[local-name()='PriceAmount']"/>
            </xsl:call-template>
          </td>
          <td class="num">
            <xsl:if test="*[local-name()='TaxTotal']/*[local-name()='TaxSubtotal']/*[local-name()='Percent']">
              <xsl:text>%</xsl:text>
              <xsl:value-of select="*[local-name()='TaxTotal']/*[local-name()='TaxSubtotal']/*[local-name()='Percent']"/>
            </xsl:if>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="*[local-name()='TaxTotal']/*[local-name()='TaxAmount']"/>
            </xsl:call-template>
          </td>
          <td class="num">
            <xsl:call-template name="amount">
              <xsl:with-param name="value" select="*[local-name()='LineExtensionAmount']"/>
            </xsl:call-template>
          </td>
        </tr>
      </xsl:for-each>
    </table>

    <table class="totals">
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Mal Hizmet Toplam Tutarı</xsl:with-param>
        <xsl:with-param name="value" select="*[local-name()='LegalMonetaryTotal']/*[local-name()='LineExtensionAmount']"/>
      </xsl:call-template>
      <xsl:for-each select="*[local-name()='TaxTotal']/*[local-name()='TaxSubtotal']">
        <xsl:call-template name="total-row">
          <xsl:with-param name="label">
            <xsl:text>Hesaplanan </xsl:text>
            <xsl:value-of select="*[local-name()='TaxCategory']/*[local-name()='TaxScheme']/*[local-name()='Name']"/>
            <xsl:if test="*[local-name()='Percent']"> (%<xsl:value-of select="*[local-name()='Percent']"/>)</xsl:if>
          </xsl:with-param>
          <xsl:with-param name="value" select="*[local-name()='TaxAmount']"/>
        </xsl:call-template>
      </xsl:for-each>
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Vergiler Dahil Toplam Tutar</xsl:with-param>
        <xsl:with-param name="value" select="*[local-name()='LegalMonetaryTotal']/*[local-name()='TaxInclusiveAmount']"/>
      </xsl:call-template>
      <xsl:call-template name="total-row">
        <xsl:with-param name="label">Ödenecek Tutar</xsl:with-param>
        <xsl:with-param name="value" select="*[local-name()='LegalMonetaryTotal']/*[local-name()='PayableAmount']"/>
      </xsl:call-template>
    </table>

    <xsl:if test="*[local-name()='Note']">
      <div class="notes">
        <div class="label">Notlar</div>
        <xsl:for-each select="*[local-name()='Note']">
          <div><xsl:value-of select="."/></div>
        </xsl:for-each>
      </div>
    </xsl:if>
  </xsl:template>

  <xsl:template match="*[local-name()='Party']">
    <div>
      <xsl:choose>
        <xsl:when test="*[local-name()='PartyName']/*[local-name()='Name']">
          <xsl:value-of select="*[local-name()='PartyName']/*[local-name()='Name']"/>
        </xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="*[local-name()='Person']/*[local-name()='FirstName']"/>
          <xsl:text> </xsl:text>
          <xsl:value-of select="*[local-name()='Person']/*[local-name()='FamilyName']"/>
        </xsl:otherwise>
      </xsl:choose>
    </div>
    <div>
      <xsl:value-of select="*[local-name()='PostalAddress']/*[local-name()='StreetName']"/>
      <xsl:text> </xsl:text>
      <xsl:value-of select="*[local-name()='PostalAddress']/*[local-name()='BuildingNumber']"/>
    </div>
    <div>
      <xsl:value-of select="*[local-name()='PostalAddress']/*[local-name()='CitySubdivisionName']"/>
      <xsl:if test="*[local-name()='PostalAddress']/*[local-name()='CityName']">
        <xsl:text> / </xsl:text>
        <xsl:value-of select="*[local-name()='PostalAddress']/*[local-name()='CityName']"/>
      </xsl:if>
      <xsl:if test="*[local-name()='PostalAddress']/*[local-name()='Country']/*[local-name()='Name']">
        <xsl:text> / </xsl:text>
        <xsl:value-of select="*[local-name()='PostalAddress']/*[local-name()='Country']/*[local-name()='Name']"/>
      </xsl:if>
    </div>
    <xsl:if test="*[local-name()='PartyTaxScheme']/*[local-name()='TaxScheme']/*[local-name()='Name']">
      <div>Vergi Dairesi: <xsl:value-of select="*[local-name()='PartyTaxScheme']/*[local-name()='TaxScheme']/*[local-name()='Name']"/></div>
    </xsl:if>
    <xsl:for-each select="*[local-name()='PartyIdentification']/*[local-name()='ID']">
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
