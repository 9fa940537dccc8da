<?xml version="1.0" encoding="UTF-8"?>
<!-- Standard layout of a UBL-TR invoice (UBL 2.1 invoice namespaces).
     Plain XSLT 1.0: no scripts, no extension functions, no outside files. -->
<xsl:stylesheet version="1.0"
    xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:inv="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"
    exclude-result-prefixes="inv cac cbc">
  <xsl:output method="html" encoding="UTF-8" indent="no"/>
  <xsl:decimal-format name="tr" decimal-separator="," grouping-separator="." NaN="" minus-sign="-"/>

  <xsl:template match="/">
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title>e-Belge</title>
        <style>
          body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 9pt; color: #111; margin: 18px; }
          .page { max-width: 820px; margin: 0 auto; }
          table { border-collapse: collapse; font-size: inherit; }
          .head { width: 100%; }
          .head td { vertical-align: top; }
          .party { width: 42%; border-top: 1px solid #333; border-bottom: 1px solid #333; padding: 6px 0; }
          .party .name { font-weight: bold; font-size: 10pt; }
          .title { text-align: center; width: 16%; }
          .title .kind { font-size: 15pt; font-weight: bold; letter-spacing: 1px; }
          .title .profile { font-size: 8pt; color: #444; }
          .info td { border: 1px solid #555; padding: 2px 6px; }
          .info td.label { font-weight: bold; background: #f0f0f0; white-space: nowrap; }
          .buyer { margin-top: 10px; width: 100%; }
          .buyer td { vertical-align: top; }
          .ettn { margin: 8px 0; font-weight: bold; }
          .lines { width: 100%; margin-top: 10px; }
          .lines th { background: #e6e6e6; border: 1px solid #555; padding: 3px 4px; font-size: 8pt; }
          .lines td { border: 1px solid #777; padding: 2px 4px; }
          .num { text-align: right; white-space: nowrap; }
          .totals { margin-top: 8px; margin-left: auto; }
          .totals td { border: 1px solid #555; padding: 2px 8px; }
          .totals td.label { font-weight: bold; text-align: right; background: #f0f0f0; }
          .payable td { font-size: 10pt; font-weight: bold; }
          .notes { margin-top: 12px; border: 1px solid #999; padding: 6px; }
        </style>
      </head>
      <body>
        <div class="page">
          <xsl:apply-templates select="inv:Invoice"/>
        </div>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="inv:Invoice">
    <table class="head">
      <tr>
        <td class="party">
          <xsl:apply-templates select="cac:AccountingSupplierParty/cac:Party"/>
        </td>
        <td class="title">
          <div class="kind">
            <xsl:choose>
              <xsl:when test="cbc:ProfileID = 'EARSIVFATURA'">e-ARŞİV FATURA</xsl:when>
              <xsl:otherwise>e-FATURA</xsl:otherwise>
            </xsl:choose>
          </div>
          <div class="profile"><xsl:value-of select="cbc:ProfileID"/></div>
        </td>
        <td>
          <table class="info">
            <tr><td class="label">Özelleştirme No</td><td><xsl:value-of select="cbc:CustomizationID"/></td></tr>
            <tr><td class="label">Senaryo</td><td><xsl:value-of select="cbc:ProfileID"/></td></tr>
            <tr><td class="label">Fatura Tipi</td><td><xsl:value-of select="cbc:InvoiceTypeCode"/></td></tr>
            <tr><td class="label">Fatura No</td><td><xsl:value-of select="cbc:ID"/></td></tr>
            <tr>
              <td class="label">Fatura Tarihi</td>
              <td>
                <xsl:call-template name="date"><xsl:with-param name="iso" select="cbc:IssueDate"/></xsl:call-template>
                <xsl:if test="cbc:IssueTime">
                  <xsl:text> </xsl:text><xsl:value-of select="substring(cbc:IssueTime, 1, 5)"/>
                </xsl:if>
              </td>
            </tr>
            <xsl:if test="cac:PricingExchangeRate">
              <tr>
                <td class="label">Döviz Kuru</td>
                <td>
                  <xsl:value-of select="cac:PricingExchangeRate/cbc:SourceCurrencyCode"/>
                  <xsl:text> = </xsl:text>
                  <xsl:value-of select="format-number(cac:PricingExchangeRate/cbc:CalculationRate, '#.##0,0000', 'tr')"/>
                  <xsl:text> </xsl:text>
                  <xsl:value-of select="cac:PricingExchangeRate/cbc:TargetCurrencyCode"/>
                </td>
              </tr>
            </xsl:if>
          </table>
        </td>
      </tr>
    </table>

    <table class="buyer">
      <tr>
        <td class="party">
          <div><b>SAYIN</b></div>
          <xsl:apply-templates select="cac:AccountingCustomerParty/cac:Party"/>
        </td>
        <td/>
        <xsl:if test="cac:BuyerCustomerParty">
          <td class="party">
            <div><b>YOLCU</b></div>
            <xsl:apply-templates select="cac:BuyerCustomerParty/cac:Party"/>
          </td>
        </xsl:if>
      </tr>
    </table>

    <div class="ettn">ETTN: <xsl:value-of select="cbc:UUID"/></div>

    <table class="lines">
      <tr>
        <th>Sıra No</th><th>Mal / Hizmet</th><th>Miktar</th><th>Birim Fiyat</th>
        <th>İskonto / Artırım</th><th>KDV Oranı</th><th>KDV Tutarı</th><th>Mal Hizmet Tutarı</th>
      </tr>
      <xsl:for-each select="cac:InvoiceLine">
        <tr>
          <td class="num"><xsl:value-of select="cbc:ID"/></td>
          <td><xsl:value-of select="cac:Item/cbc:Name"/></td>
          <td class="num">
            <xsl:value-of select="format-number(cbc:InvoicedQuantity, '#.##0,##', 'tr')"/>
            <xsl:text> </xsl:text>
            <xsl:call-template name="unit"><xsl:with-param name="code" select="cbc:InvoicedQuantity/@unitCode"/></xsl:call-template>
          </td>
          <td class="num">
            <xsl:call-template name="money"><xsl:with-param name="amount" select="cac:Price/cbc:PriceAmount"/></xsl:call-template>
          </td>
          <td class="num">
            <xsl:for-each select="cac:AllowanceCharge">
              <xsl:if test="cbc:ChargeIndicator = 'false'">-</xsl:if>
              <xsl:call-template name="money"><xsl:with-param name="amount" select="cbc:Amount"/></xsl:call-template>
            </xsl:for-each>
          </td>
          <td class="num">
            <xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = '0015']">
              <xsl:text>%</xsl:text><xsl:value-of select="cbc:Percent"/>
            </xsl:for-each>
          </td>
          <td class="num">
            <xsl:call-template name="money">
              <xsl:with-param name="amount" select="cac:TaxTotal/cac:TaxSubtotal[cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode = '0015']/cbc:TaxAmount"/>
            </xsl:call-template>
          </td>
          <td class="num">
            <xsl:call-template name="money"><xsl:with-param name="amount" select="cbc:LineExtensionAmount"/></xsl:call-template>
          </td>
        </tr>
      </xsl:for-each>
    </table>

    <table class="totals">
      <xsl:variable name="total" select="cac:LegalMonetaryTotal"/>
      <tr>
        <td class="label">Mal Hizmet Toplam Tutarı</td>
        <td class="num"><xsl:call-template name="money"><xsl:with-param name="amount" select="$total/cbc:LineExtensionAmount"/></xsl:call-template></td>
      </tr>
      <xsl:if test="$total/cbc:AllowanceTotalAmount &gt; 0">
        <tr>
          <td class="label">Toplam İskonto</td>
          <td class="num"><xsl:call-template name="money"><xsl:with-param name="amount" select="$total/cbc:AllowanceTotalAmount"/></xsl:call-template></td>
        </tr>
      </xsl:if>
      <xsl:for-each select="cac:TaxTotal/cac:TaxSubtotal">
        <tr>
          <td class="label">
            <xsl:text>Hesaplanan </xsl:text>
            <xsl:value-of select="cac:TaxCategory/cac:TaxScheme/cbc:Name"/>
            <xsl:if test="cbc:Percent"> (%<xsl:value-of select="cbc:Percent"/>)</xsl:if>
          </td>
          <td class="num"><xsl:call-template name="money"><xsl:with-param name="amount" select="cbc:TaxAmount"/></xsl:call-template></td>
        </tr>
      </xsl:for-each>
      <tr>
        <td class="label">Vergiler Dahil Toplam Tutar</td>
        <td class="num"><xsl:call-template name="money"><xsl:with-param name="amount" select="$total/cbc:TaxInclusiveAmount"/></xsl:call-template></td>
      </tr>
      <tr class="payable">
        <td class="label">Ödenecek Tutar</td>
        <td class="num"><xsl:call-template name="money"><xsl:with-param name="amount" select="$total/cbc:PayableAmount"/></xsl:call-template></td>
      </tr>
    </table>

    <xsl:if test="cbc:Note or cac:PaymentMeans">
      <div class="notes">
        <xsl:for-each select="cbc:Note">
          <div><xsl:value-of select="."/></div>
        </xsl:for-each>
        <xsl:for-each select="cac:PaymentMeans/cac:PayeeFinancialAccount">
          <div>IBAN: <xsl:value-of select="cbc:ID"/></div>
        </xsl:for-each>
      </div>
    </xsl:if>
  </xsl:template>

  <xsl:template match="cac:Party">
    <div class="name">
      <xsl:choose>
        <xsl:when test="cac:PartyName/cbc:Name"><xsl:value-of select="cac:PartyName/cbc:Name"/></xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="cac:Person/cbc:FirstName"/>
          <xsl:text> </xsl:text>
          <xsl:value-of select="cac:Person/cbc:FamilyName"/>
        </xsl:otherwise>
      </xsl:choose>
    </div>
    <xsl:for-each select="cac:PostalAddress">
      <div>
        <xsl:value-of select="cbc:StreetName"/>
        <xsl:if test="cbc:BuildingNumber"><xsl:text> No: </xsl:text><xsl:value-of select="cbc:BuildingNumber"/></xsl:if>
      </div>
      <div>
        <xsl:value-of select="cbc:PostalZone"/><xsl:text> </xsl:text>
        <xsl:value-of select="cbc:CitySubdivisionName"/>
        <xsl:if test="cbc:CitySubdivisionName and cbc:CityName"> / </xsl:if>
        <xsl:value-of select="cbc:CityName"/>
        <xsl:if test="cac:Country/cbc:Name"><xsl:text> - </xsl:text><xsl:value-of select="cac:Country/cbc:Name"/></xsl:if>
      </div>
    </xsl:for-each>
    <xsl:if test="cac:Contact/cbc:Telephone"><div>Tel: <xsl:value-of select="cac:Contact/cbc:Telephone"/></div></xsl:if>
    <xsl:if test="cac:Contact/cbc:ElectronicMail"><div>E-Posta: <xsl:value-of select="cac:Contact/cbc:ElectronicMail"/></div></xsl:if>
    <xsl:if test="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name">
      <div>Vergi Dairesi: <xsl:value-of select="cac:PartyTaxScheme/cac:TaxScheme/cbc:Name"/></div>
    </xsl:if>
    <xsl:for-each select="cac:PartyIdentification/cbc:ID[@schemeID = 'VKN' or @schemeID = 'TCKN']">
      <div><xsl:value-of select="@schemeID"/>: <xsl:value-of select="."/></div>
    </xsl:for-each>
    <xsl:if test="cac:Person/cbc:NationalityID">
      <div>Uyruk: <xsl:value-of select="cac:Person/cbc:NationalityID"/></div>
    </xsl:if>
    <xsl:for-each select="cac:Person/cac:IdentityDocumentReference">
      <div>Pasaport No: <xsl:value-of select="cbc:ID"/></div>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="money">
    <xsl:param name="amount"/>
    <xsl:if test="string($amount) != ''">
      <xsl:value-of select="format-number($amount, '#.##0,00', 'tr')"/>
      <xsl:text> </xsl:text>
      <xsl:choose>
        <xsl:when test="$amount/@currencyID = 'TRY' or $amount/@currencyID = 'TL'">TL</xsl:when>
        <xsl:otherwise><xsl:value-of select="$amount/@currencyID"/></xsl:otherwise>
      </xsl:choose>
    </xsl:if>
  </xsl:template>

  <xsl:template name="date">
    <xsl:param name="iso"/>
    <xsl:value-of select="concat(substring($iso, 9, 2), '-', substring($iso, 6, 2), '-', substring($iso, 1, 4))"/>
  </xsl:template>

  <xsl:template name="unit">
    <xsl:param name="code"/>
    <xsl:choose>
      <xsl:when test="$code = 'C62' or $code = 'NIU'">Adet</xsl:when>
      <xsl:when test="$code = 'KGM'">kg</xsl:when>
      <xsl:when test="$code = 'GRM'">g</xsl:when>
      <xsl:when test="$code = 'MTR'">m</xsl:when>
      <xsl:when test="$code = 'LTR'">lt</xsl:when>
      <xsl:when test="$code = 'PR'">Çift</xsl:when>
      <xsl:when test="$code = 'SET'">Takım</xsl:when>
      <xsl:when test="$code = 'BX'">Kutu</xsl:when>
      <xsl:otherwise><xsl:value-of select="$code"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
